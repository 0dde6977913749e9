#pragma once
// A namespace's rules file ({"rules": {...}}) and the read/write decisions it makes.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/cloud/rtdb/DataView.h"
#include "server/cloud/rtdb/RuleExpression.h"

namespace cloud {

class SecurityRules {
public:
    // Throws std::invalid_argument naming the bad node or expression.
    static SecurityRules FromJson(const nlohmann::json& document);
    static SecurityRules FromFile(const std::filesystem::path& file);  // comments allowed, as in rules files

    // A read of path is allowed when a .read on the way from the root to it holds.
    bool CanRead(const DbPath& path, const nlohmann::json& auth, DataView& data, double now) const;

    // A write of path is allowed when a .write on the way down holds and, unless it deletes the
    // node, every .validate on the way down and inside the new value holds against newData.
    bool CanWrite(const DbPath& path, const nlohmann::json& auth, DataView& data, DataView& newData,
                  double now) const;

    struct Node {
        std::optional<RuleExpression> read, write, validate;
        std::map<std::string, std::unique_ptr<Node>> children;
        std::string wildcardName;  // "$uid"
        std::unique_ptr<Node> wildcard;
        bool validatesBelow = false;  // a .validate sits somewhere under this node
    };

private:
    std::shared_ptr<const Node> root_;
};

}  // namespace cloud
