#include "server/cloud/rtdb/RuleExpression.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <variant>
#include <vector>

namespace cloud {

using nlohmann::json;

struct RuleExpression::Node {
    enum class Kind { Literal, Variable, Wildcard, Member, Call, Not, Negate, Binary, List };
    Kind kind = Kind::Literal;
    json literal;
    std::string name;  // variable, wildcard, member or method name, or the binary operator
    std::vector<std::shared_ptr<const Node>> kids;  // Member: target; Call: target, args; Binary: left, right
};

namespace {

using Node = RuleExpression::Node;
using NodePtr = std::shared_ptr<const Node>;

// ---- parsing -------------------------------------------------------------------------------

struct Token {
    enum class Kind { End, Ident, Number, String, Op };
    Kind kind = Kind::End;
    std::string text;
    std::size_t pos = 0;
};

[[noreturn]] void SyntaxError(const std::string& text, std::size_t pos, const std::string& what) {
    throw std::invalid_argument("rule \"" + text + "\": " + what + " at column " + std::to_string(pos + 1));
}

std::vector<Token> Tokenize(const std::string& text) {
    static const char* const kOps[] = {"===", "!==", "==", "!=", "<=", ">=", "&&", "||",
                                       "<",   ">",   "!",  "(",  ")",  "[",  "]",  ".", ",", "-"};
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$') {
            std::size_t j = i + 1;
            while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_' || text[j] == '$'))
                ++j;
            t.kind = Token::Kind::Ident;
            t.text = text.substr(i, j - i);
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t j = i;
            while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.')) ++j;
            t.kind = Token::Kind::Number;
            t.text = text.substr(i, j - i);
            i = j;
        } else if (c == '\'' || c == '"') {
            std::size_t j = i + 1;
            std::string value;
            while (j < text.size() && text[j] != c) {
                if (text[j] == '\\' && j + 1 < text.size()) ++j;
                value += text[j++];
            }
            if (j >= text.size()) SyntaxError(text, i, "unterminated string");
            t.kind = Token::Kind::String;
            t.text = value;
            i = j + 1;
        } else {
            bool matched = false;
            for (const char* op : kOps) {
                const std::string o(op);
                if (text.compare(i, o.size(), o) == 0) {
                    t.kind = Token::Kind::Op;
                    t.text = o;
                    i += o.size();
                    matched = true;
                    break;
                }
            }
            if (!matched) SyntaxError(text, i, std::string("unexpected '") + c + "'");
        }
        tokens.push_back(std::move(t));
    }
    Token end;
    end.pos = text.size();
    tokens.push_back(end);
    return tokens;
}

class Parser {
public:
    Parser(const std::string& text, const std::set<std::string>& wildcards)
        : text_(text), wildcards_(wildcards), tokens_(Tokenize(text)) {}

    NodePtr ParseAll() {
        NodePtr n = ParseOr();
        if (Peek().kind != Token::Kind::End) SyntaxError(text_, Peek().pos, "unexpected '" + Peek().text + "'");
        return n;
    }

private:
    const Token& Peek() const { return tokens_[pos_]; }
    bool IsOp(const char* op) const { return Peek().kind == Token::Kind::Op && Peek().text == op; }
    void Expect(const char* op) {
        if (!IsOp(op)) SyntaxError(text_, Peek().pos, std::string("expected '") + op + "'");
        ++pos_;
    }

    static NodePtr Binary(std::string op, NodePtr l, NodePtr r) {
        auto n = std::make_shared<Node>();
        n->kind = Node::Kind::Binary;
        n->name = std::move(op);
        n->kids = {std::move(l), std::move(r)};
        return n;
    }

    NodePtr ParseOr() {
        NodePtr l = ParseAnd();
        while (IsOp("||")) {
            ++pos_;
            l = Binary("||", l, ParseAnd());
        }
        return l;
    }
    NodePtr ParseAnd() {
        NodePtr l = ParseEquality();
        while (IsOp("&&")) {
            ++pos_;
            l = Binary("&&", l, ParseEquality());
        }
        return l;
    }
    NodePtr ParseEquality() {
        NodePtr l = ParseRelational();
        while (IsOp("==") || IsOp("!=") || IsOp("===") || IsOp("!==")) {
            std::string op = Peek().text;
            ++pos_;
            if (op == "===") op = "==";
            if (op == "!==") op = "!=";
            l = Binary(op, l, ParseRelational());
        }
        return l;
    }
    NodePtr ParseRelational() {
        NodePtr l = ParseUnary();
        while (IsOp("<") || IsOp("<=") || IsOp(">") || IsOp(">=")) {
            std::string op = Peek().text;
            ++pos_;
            l = Binary(op, l, ParseUnary());
        }
        return l;
    }
    NodePtr ParseUnary() {
        if (IsOp("!") || IsOp("-")) {
            const bool negate = IsOp("-");
            ++pos_;
            auto n = std::make_shared<Node>();
            n->kind = negate ? Node::Kind::Negate : Node::Kind::Not;
            n->kids = {ParseUnary()};
            return n;
        }
        return ParsePostfix();
    }
    NodePtr ParsePostfix() {
        NodePtr target = ParsePrimary();
        while (IsOp(".")) {
            ++pos_;
            if (Peek().kind != Token::Kind::Ident) SyntaxError(text_, Peek().pos, "expected a name after '.'");
            auto n = std::make_shared<Node>();
            n->name = Peek().text;
            ++pos_;
            n->kids = {target};
            if (IsOp("(")) {
                ++pos_;
                n->kind = Node::Kind::Call;
                if (!IsOp(")")) {
                    n->kids.push_back(ParseOr());
                    while (IsOp(",")) {
                        ++pos_;
                        n->kids.push_back(ParseOr());
                    }
                }
                Expect(")");
            } else {
                n->kind = Node::Kind::Member;
            }
            target = n;
        }
        return target;
    }
    NodePtr ParsePrimary() {
        const Token t = Peek();
        auto n = std::make_shared<Node>();
        switch (t.kind) {
            case Token::Kind::Number: {
                char* end = nullptr;
                const double v = std::strtod(t.text.c_str(), &end);
                if (end != t.text.c_str() + t.text.size()) SyntaxError(text_, t.pos, "bad number");
                n->literal = v;
                ++pos_;
                return n;
            }
            case Token::Kind::String:
                n->literal = t.text;
                ++pos_;
                return n;
            case Token::Kind::Ident:
                ++pos_;
                if (t.text == "true" || t.text == "false") {
                    n->literal = t.text == "true";
                } else if (t.text == "null") {
                    n->literal = json();
                } else if (t.text == "auth" || t.text == "data" || t.text == "newData" || t.text == "root" ||
                           t.text == "now") {
                    n->kind = Node::Kind::Variable;
                    n->name = t.text;
                } else if (t.text[0] == '$' && wildcards_.count(t.text)) {
                    n->kind = Node::Kind::Wildcard;
                    n->name = t.text;
                } else {
                    SyntaxError(text_, t.pos, "unknown name '" + t.text + "'");
                }
                return n;
            case Token::Kind::Op:
                if (t.text == "(") {
                    ++pos_;
                    NodePtr inner = ParseOr();
                    Expect(")");
                    return inner;
                }
                if (t.text == "[") {
                    ++pos_;
                    n->kind = Node::Kind::List;
                    if (!IsOp("]")) {
                        n->kids.push_back(ParseOr());
                        while (IsOp(",")) {
                            ++pos_;
                            n->kids.push_back(ParseOr());
                        }
                    }
                    Expect("]");
                    return n;
                }
                SyntaxError(text_, t.pos, "unexpected '" + t.text + "'");
            case Token::Kind::End:
                break;
        }
        SyntaxError(text_, t.pos, "unexpected end");
    }

    const std::string& text_;
    const std::set<std::string>& wildcards_;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
};

// ---- evaluation ----------------------------------------------------------------------------

// A rule that misuses a value (auth.uid while signed out, a number compared to a text with <)
// fails as a whole, as Firebase's evaluator does.
struct EvalError {};

struct Snapshot {
    DataView* view;
    DbPath path;
};
// An object value: borrowed from the scope or the rules (keep empty), or owned by what is kept.
struct Object {
    std::shared_ptr<const json> keep;
    const json* value;
};
struct List {
    std::vector<std::string> items;
};
using Value = std::variant<std::monostate, bool, double, std::string, Object, Snapshot, List>;

// j must outlive the value, or be held by keep.
Value FromJson(const json& j, std::shared_ptr<const json> keep = nullptr) {
    if (j.is_null()) return std::monostate{};
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number()) return j.get<double>();
    if (j.is_string()) return j.get<std::string>();
    return Object{std::move(keep), &j};
}

Value FromOwnedJson(json j) {
    if (!j.is_object() && !j.is_array()) return FromJson(j);
    auto kept = std::make_shared<const json>(std::move(j));
    return FromJson(*kept, kept);
}

bool AsBool(const Value& v) {
    if (const bool* b = std::get_if<bool>(&v)) return *b;
    throw EvalError{};
}

const std::string& AsString(const Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    throw EvalError{};
}

bool Equal(const Value& a, const Value& b) {
    if (std::holds_alternative<Snapshot>(a) || std::holds_alternative<Snapshot>(b) ||
        std::holds_alternative<List>(a) || std::holds_alternative<List>(b))
        throw EvalError{};
    if (a.index() != b.index()) return false;
    if (std::holds_alternative<std::monostate>(a)) return true;
    if (const bool* x = std::get_if<bool>(&a)) return *x == std::get<bool>(b);
    if (const double* x = std::get_if<double>(&a)) return *x == std::get<double>(b);
    if (const auto* x = std::get_if<std::string>(&a)) return *x == std::get<std::string>(b);
    return *std::get<Object>(a).value == *std::get<Object>(b).value;
}

bool Compare(const std::string& op, const Value& a, const Value& b) {
    int order;
    if (std::holds_alternative<double>(a) && std::holds_alternative<double>(b)) {
        const double x = std::get<double>(a), y = std::get<double>(b);
        order = x < y ? -1 : (x > y ? 1 : 0);
    } else if (std::holds_alternative<std::string>(a) && std::holds_alternative<std::string>(b)) {
        order = std::get<std::string>(a).compare(std::get<std::string>(b));
    } else {
        throw EvalError{};
    }
    if (op == "<") return order < 0;
    if (op == "<=") return order <= 0;
    if (op == ">") return order > 0;
    return order >= 0;
}

DbPath ChildPath(const Snapshot& s, const Value& arg) {
    DbPath rel;
    if (!DbPath::TryRelative(AsString(arg), rel)) throw EvalError{};
    return s.path.Concat(rel);
}

class Evaluator {
public:
    explicit Evaluator(const RuleScope& scope) : scope_(scope) {}

    Value Eval(const Node& n) const {
        switch (n.kind) {
            case Node::Kind::Literal:
                return FromJson(n.literal);
            case Node::Kind::Variable:
                return Variable(n.name);
            case Node::Kind::Wildcard: {
                if (!scope_.wildcards) throw EvalError{};
                auto it = scope_.wildcards->find(n.name);
                if (it == scope_.wildcards->end()) throw EvalError{};
                return it->second;
            }
            case Node::Kind::Member: {
                Value target = Eval(*n.kids[0]);
                const auto* object = std::get_if<Object>(&target);
                if (!object || !object->value->is_object()) throw EvalError{};
                auto it = object->value->find(n.name);
                return it == object->value->end() ? Value{} : FromJson(*it, object->keep);
            }
            case Node::Kind::Call:
                return Call(n);
            case Node::Kind::Not:
                return !AsBool(Eval(*n.kids[0]));
            case Node::Kind::Negate: {
                Value v = Eval(*n.kids[0]);
                if (const double* d = std::get_if<double>(&v)) return -*d;
                throw EvalError{};
            }
            case Node::Kind::Binary:
                return Binary(n);
            case Node::Kind::List: {
                List list;
                for (const auto& kid : n.kids) list.items.push_back(AsString(Eval(*kid)));
                return list;
            }
        }
        throw EvalError{};
    }

private:
    Value Variable(const std::string& name) const {
        if (name == "auth") {
            if (!scope_.auth || scope_.auth->is_null()) return std::monostate{};
            return Object{nullptr, scope_.auth};
        }
        if (name == "now") return scope_.now;
        if (!scope_.data) throw EvalError{};
        if (name == "data") return Snapshot{scope_.data, scope_.path};
        if (name == "root") return Snapshot{scope_.data, DbPath()};
        if (!scope_.newData) throw EvalError{};  // newData means nothing to a read
        return Snapshot{scope_.newData, scope_.path};
    }

    Value Binary(const Node& n) const {
        const std::string& op = n.name;
        if (op == "&&") return AsBool(Eval(*n.kids[0])) && AsBool(Eval(*n.kids[1]));
        if (op == "||") return AsBool(Eval(*n.kids[0])) || AsBool(Eval(*n.kids[1]));
        Value l = Eval(*n.kids[0]);
        Value r = Eval(*n.kids[1]);
        if (op == "==") return Equal(l, r);
        if (op == "!=") return !Equal(l, r);
        return Compare(op, l, r);
    }

    Value Call(const Node& n) const {
        Value target = Eval(*n.kids[0]);
        const auto* snap = std::get_if<Snapshot>(&target);
        if (!snap) throw EvalError{};
        std::vector<Value> args;
        for (std::size_t i = 1; i < n.kids.size(); ++i) args.push_back(Eval(*n.kids[i]));
        const std::string& m = n.name;
        auto arity = [&](std::size_t count) {
            if (args.size() != count) throw EvalError{};
        };
        if (m == "val") {
            arity(0);
            return FromOwnedJson(snap->view->Get(snap->path));
        }
        if (m == "exists") {
            arity(0);
            return !snap->view->Get(snap->path).is_null();
        }
        if (m == "child") {
            arity(1);
            return Snapshot{snap->view, ChildPath(*snap, args[0])};
        }
        if (m == "parent") {
            arity(0);
            if (snap->path.IsRoot()) return std::monostate{};
            return Snapshot{snap->view, snap->path.Parent()};
        }
        if (m == "hasChild") {
            arity(1);
            return !snap->view->Get(ChildPath(*snap, args[0])).is_null();
        }
        if (m == "hasChildren") {
            if (args.empty()) {
                const json v = snap->view->Get(snap->path);
                return v.is_object() && !v.empty();
            }
            arity(1);
            const auto* list = std::get_if<List>(&args[0]);
            if (!list) throw EvalError{};
            for (const auto& item : list->items) {
                if (snap->view->Get(ChildPath(*snap, item)).is_null()) return false;
            }
            return true;
        }
        if (m == "isString" || m == "isNumber" || m == "isBoolean") {
            arity(0);
            const json v = snap->view->Get(snap->path);
            if (m == "isString") return v.is_string();
            if (m == "isNumber") return v.is_number();
            return v.is_boolean();
        }
        throw EvalError{};
    }

    const RuleScope& scope_;
};

}  // namespace

RuleExpression RuleExpression::Parse(const std::string& text, const std::set<std::string>& wildcards) {
    RuleExpression e;
    e.root_ = Parser(text, wildcards).ParseAll();
    return e;
}

RuleExpression RuleExpression::Constant(bool value) {
    auto n = std::make_shared<Node>();
    n->literal = value;
    RuleExpression e;
    e.root_ = n;
    return e;
}

bool RuleExpression::Evaluate(const RuleScope& scope) const {
    if (!root_) return false;
    try {
        Value v = Evaluator(scope).Eval(*root_);
        const bool* b = std::get_if<bool>(&v);
        return b && *b;
    } catch (const EvalError&) {
        return false;
    }
}

}  // namespace cloud
