#include "game/menu/MailController.h"


namespace game {

using namespace engine;

const char* MailTypeName(MailType type) {
    switch (type) {
    case MailType::General: return "General";
    case MailType::Reward: return "Reward";
    case MailType::SeasonPass: return "SeasonPass";
    case MailType::Information: return "Information";
    case MailType::Notice: return "Notice";
    }
    return "General";
}

void EmailView::SetUp(const Mail& _mail) {
    mail = _mail;
    if (mailIcon) mailIcon->sprite = mail.isSeen ? seenSprite : notSeenSprite;
    if (mailTitle) mailTitle->text = MailTypeName(mail.type);
    if (fromText) fromText->text = mail.from;
    if (dateText) dateText->text = mail.date;
}

void MailController::InstantiateMails() {
    if (!mailHolder || !mailView) return;
    if (mailHolder->childCount() == static_cast<int>(mails.size())) return;
    for (Transform* child : std::vector<Transform*>(mailHolder->children())) Object::Destroy(child->gameObject());
    int rows = 0;
    for (const Mail& mail : mails) {
        GameObject* row = Instantiate(mailView, mailHolder.get());
        ++rows;
        if (auto* view = row->GetComponent<EmailView>()) view->SetUp(mail);
        if (mail.isSeen) ++mailSeenCount;
    }
    if (totalMailText) {
        std::string count = "{0}/{1}";
        count.replace(count.find("{1}"), 3, std::to_string(rows));
        count.replace(count.find("{0}"), 3, std::to_string(mailSeenCount));
        totalMailText->text = count;
    }
}

}  // namespace game
