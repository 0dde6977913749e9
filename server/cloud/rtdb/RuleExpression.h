#pragma once
// One .read/.write/.validate expression of a rules file, parsed once and evaluated per request.
#include <map>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "server/cloud/rtdb/DataView.h"

namespace cloud {

// What an expression can see where it is evaluated.
struct RuleScope {
    const nlohmann::json* auth = nullptr;                   // null json when signed out
    const std::map<std::string, std::string>* wildcards = nullptr;  // "$uid" -> the key it matched
    DataView* data = nullptr;       // the tree before the request
    DataView* newData = nullptr;    // the tree after the write; null for reads
    DbPath path;                    // the node the rule belongs to
    double now = 0;                 // milliseconds since the epoch
};

class RuleExpression {
public:
    // Throws std::invalid_argument naming the problem; wildcards lists the $names in scope.
    static RuleExpression Parse(const std::string& text, const std::set<std::string>& wildcards);
    static RuleExpression Constant(bool value);

    // True only when the expression yields true; a type error or a missing auth counts as false.
    bool Evaluate(const RuleScope& scope) const;

    struct Node;

private:
    std::shared_ptr<const Node> root_;
};

}  // namespace cloud
