/*
 * Writes a texture's pixel size into the size delta, which is the rect's full size when its
 * anchors coincide.
 */
#include "engine/ui/RawImage.h"

#include "engine/media/Texture.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void RawImage::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!texture || !rt) return;
    rt->set_sizeDelta({static_cast<float>(texture->width()), static_cast<float>(texture->height())});
}

}  // namespace engine
