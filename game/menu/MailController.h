#pragma once
// The menu's mailbox: the mails set up in the scene, one row each, and how many were read.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

enum class MailType { General = 0, Reward = 1, SeasonPass = 2, Information = 3, Notice = 4 };
enum class ContentType { Normal = 0, Button = 1, Link = 2, Reward = 3 };
enum class Filter { None = 0, ByAge = 1, ByRegion = 2, ByCity = 3 };

struct Mail {
    MailType type = MailType::General;
    ContentType content = ContentType::Normal;
    Filter filterOption = Filter::None;
    std::string id, subject, from, date;
    std::string linkText;
    int rewardAmount = 0;
    bool isSeen = false;
    std::string contentText;
};

const char* MailTypeName(MailType type);

class EmailView : public engine::MonoBehaviour {
public:
    std::shared_ptr<engine::Sprite> notSeenSprite, seenSprite;
    engine::Ref<engine::Image> mailIcon;
    engine::Ref<engine::Text> mailTitle, fromText, dateText;
    Mail mail;

    void SetUp(const Mail& _mail);
};

class MailController : public engine::MonoBehaviour {
public:
    engine::Prefab mailView;  // a row with an EmailView
    engine::Ref<engine::Text> totalMailText;
    engine::Ref<engine::Transform> mailHolder;
    int mailSeenCount = 0;
    std::vector<Mail> mails;

    void InstantiateMails();
};

}  // namespace game
