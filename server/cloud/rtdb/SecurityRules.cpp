#include "server/cloud/rtdb/SecurityRules.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace cloud {
namespace {

using nlohmann::json;
using Node = SecurityRules::Node;

RuleExpression ParseRule(const json& value, const std::set<std::string>& wildcards, const std::string& where) {
    if (value.is_boolean()) return RuleExpression::Constant(value.get<bool>());
    if (!value.is_string()) throw std::invalid_argument(where + ": a rule must be a boolean or an expression text");
    try {
        return RuleExpression::Parse(value.get<std::string>(), wildcards);
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(where + ": " + e.what());
    }
}

std::unique_ptr<Node> ParseNode(const json& value, std::set<std::string> wildcards, const std::string& where) {
    if (!value.is_object()) throw std::invalid_argument(where + ": expected an object of rules");
    auto node = std::make_unique<Node>();
    for (const auto& [key, child] : value.items()) {
        const std::string at = where + "/" + key;
        if (key == ".read") {
            node->read = ParseRule(child, wildcards, at);
        } else if (key == ".write") {
            node->write = ParseRule(child, wildcards, at);
        } else if (key == ".validate") {
            node->validate = ParseRule(child, wildcards, at);
        } else if (key == ".indexOn") {
            continue;  // only orders queries, which this server does not answer
        } else if (!key.empty() && key[0] == '.') {
            throw std::invalid_argument(at + ": unknown rule");
        } else if (key[0] == '$') {
            if (node->wildcard) throw std::invalid_argument(at + ": a second wildcard beside " + node->wildcardName);
            if (wildcards.count(key)) throw std::invalid_argument(at + ": wildcard name used twice on one path");
            auto inner = wildcards;
            inner.insert(key);
            node->wildcardName = key;
            node->wildcard = ParseNode(child, inner, at);
        } else {
            if (!DbPath::IsValidKey(key)) throw std::invalid_argument(at + ": not a valid key");
            node->children[key] = ParseNode(child, wildcards, at);
        }
    }
    node->validatesBelow = node->wildcard && (node->wildcard->validate || node->wildcard->validatesBelow);
    for (const auto& [key, child] : node->children) {
        if (child->validate || child->validatesBelow) node->validatesBelow = true;
    }
    return node;
}

// The rule node for the next key and the wildcard binding it makes; named keys win over $wildcards.
const Node* Step(const Node& node, const std::string& key, std::map<std::string, std::string>& wildcards) {
    auto it = node.children.find(key);
    if (it != node.children.end()) return it->second.get();
    if (node.wildcard) {
        wildcards[node.wildcardName] = key;
        return node.wildcard.get();
    }
    return nullptr;
}

class Checker {
public:
    Checker(const json& auth, DataView& data, DataView* newData, double now) {
        scope_.auth = &auth;
        scope_.data = &data;
        scope_.newData = newData;
        scope_.now = now;
    }

    bool Holds(const std::optional<RuleExpression>& rule, const DbPath& at, const std::map<std::string, std::string>& vars) {
        if (!rule) return false;
        scope_.wildcards = &vars;  // only for this evaluation
        if (!(scope_.path == at)) scope_.path = at;
        return rule->Evaluate(scope_);
    }

    // Every .validate inside the new value below a node.
    bool ValidBelow(const Node& node, const DbPath& at, const json& value, const std::map<std::string, std::string>& vars) {
        if (!node.validatesBelow || !value.is_object()) return true;
        for (const auto& [key, child] : value.items()) {
            auto inner = vars;
            const Node* next = Step(node, key, inner);
            if (!next) continue;
            const DbPath childPath = at.Child(key);
            if (next->validate && !Holds(next->validate, childPath, inner)) return false;
            if (!ValidBelow(*next, childPath, child, inner)) return false;
        }
        return true;
    }

private:
    RuleScope scope_;
};

}  // namespace

SecurityRules SecurityRules::FromJson(const json& document) {
    if (!document.is_object() || !document.contains("rules"))
        throw std::invalid_argument("a rules file holds {\"rules\": {...}}");
    for (const auto& [key, value] : document.items()) {
        if (key != "rules") throw std::invalid_argument("unknown top-level key \"" + key + "\" in rules");
    }
    SecurityRules rules;
    rules.root_ = ParseNode(document["rules"], {}, "rules");
    return rules;
}

SecurityRules SecurityRules::FromFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::invalid_argument("cannot read rules file " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    json document;
    try {
        document = json::parse(text.str(), nullptr, true, true);
    } catch (const json::exception& e) {
        throw std::invalid_argument("rules file " + file.string() + " is not JSON: " + e.what());
    }
    try {
        return FromJson(document);
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument("rules file " + file.string() + ": " + e.what());
    }
}

bool SecurityRules::CanRead(const DbPath& path, const json& auth, DataView& data, double now) const {
    Checker checker(auth, data, nullptr, now);
    std::map<std::string, std::string> vars;
    const Node* node = root_.get();
    DbPath at;
    for (std::size_t depth = 0;; ++depth) {
        if (checker.Holds(node->read, at, vars)) return true;
        if (depth == path.Depth()) return false;
        const std::string& key = path.Keys()[depth];
        node = Step(*node, key, vars);
        if (!node) return false;
        at = std::move(at).Child(key);
    }
}

bool SecurityRules::CanWrite(const DbPath& path, const json& auth, DataView& data, DataView& newData,
                             double now) const {
    Checker checker(auth, data, &newData, now);
    std::map<std::string, std::string> vars;
    // The rule node met at each depth, from the root, and the wildcards bound on reaching it.
    std::vector<const Node*> chain;
    std::vector<std::map<std::string, std::string>> chainVars;
    chain.reserve(path.Depth() + 1);
    chainVars.reserve(path.Depth() + 1);
    const Node* node = root_.get();
    DbPath at;
    bool granted = false;
    for (std::size_t depth = 0; node; ++depth) {
        chain.push_back(node);
        chainVars.push_back(vars);
        if (!granted && checker.Holds(node->write, at, vars)) granted = true;
        if (depth == path.Depth()) break;
        const std::string& key = path.Keys()[depth];
        node = Step(*node, key, vars);
        at = std::move(at).Child(key);
    }
    if (!granted) return false;

    // The rules reach below the written node only if the walk got all the way down.
    const bool reachedNode = chain.size() == path.Depth() + 1;
    bool validates = reachedNode && chain.back()->validatesBelow;
    for (const Node* link : chain) validates = validates || link->validate.has_value();
    if (!validates) return true;

    const json value = newData.Get(path);
    if (value.is_null()) return true;  // deletes are not validated
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (chain[i]->validate && !checker.Holds(chain[i]->validate, path.Prefix(i), chainVars[i])) return false;
    }
    if (reachedNode) {
        return checker.ValidBelow(*chain.back(), path, value, chainVars.back());
    }
    return true;
}

}  // namespace cloud
