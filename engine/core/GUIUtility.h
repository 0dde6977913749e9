#pragma once
// The system clipboard.
#include <string>

namespace engine {

class GUIUtility {
public:
    static inline std::string systemCopyBuffer;
};

}  // namespace engine
