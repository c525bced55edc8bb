/*
 * Parses the text of a free filter into a tree of nodes and evaluates that tree against one record
 * at a time. The lexer yields tokens on demand, and the parser descends from "or" through "and" to
 * factors and comparisons, each level handing its caller a node that owns its parts. Field names
 * become indexes into the caller's field list during the parse, so a record must number its fields
 * in the same way. Errors in the text are thrown as EDatabaseError while parsing. The finished
 * tree keeps no reference to the text or the field list.
 */
#include "store/FilterExpression.h"

#include "common/TextUtils.h"

#include <optional>

namespace {

// Deeper nesting than any person types; the bound keeps a hostile text from exhausting the stack.
constexpr int MaxDepth = 200;

QString formedError(const QString &what, int position)
{
    return QStringLiteral("Filter expression incorrectly formed: %1 at %2").arg(what).arg(position);
}

// Callers count on this not returning: scanQuoted, for one, would go on to index past the end of
// the text.
[[noreturn]] void fail(const QString &what, int position)
{
    throw EDatabaseError(formedError(what, position));
}

// Case-insensitive order by the simple one-to-one upper-case mapping of each character.
int compareNoCase(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = a[i].toUpper().unicode();
        const char16_t cb = b[i].toUpper().unicode();
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // The shared length is equal here, so the shorter text sorts first: "ab" against "ABC" gives
    // -1.
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

// The operator that gives the same answer with the sides exchanged, not the negated one: a < b
// becomes b > a, while = and <> stay as they are.
Op flipped(Op op)
{
    switch (op) {
    case Op::Lt:
        return Op::Gt;
    case Op::Gt:
        return Op::Lt;
    case Op::Le:
        return Op::Ge;
    case Op::Ge:
        return Op::Le;
    default:
        return op;
    }
}

bool holds(Op op, int cmp)
{
    switch (op) {
    case Op::Eq:
        return cmp == 0;
    case Op::Ne:
        return cmp != 0;
    case Op::Lt:
        return cmp < 0;
    case Op::Gt:
        return cmp > 0;
    case Op::Le:
        return cmp <= 0;
    case Op::Ge:
        return cmp >= 0;
    }
    return false;
}

// ---- tokens ----

enum class Tok { End, Word, Text, Number, LParen, RParen, Op };

// `op` has a meaning only when `kind` is Op.
struct Token {
    Tok kind = Tok::End;
    QString text; // identifier, unquoted text, number as written, operator
    QString raw;  // as written, for messages
    int pos = 0;  // 1-based
    Op op = Op::Eq;
};

// Keeps one token of lookahead. The reference peek() returns dies with the next take(), so
// whatever is needed from it must be read or copied before that.
class Lexer {
public:
    explicit Lexer(const QString &text) : s_(text) {}

    const Token &peek()
    {
        if (!current_)
            current_ = scan();
        return *current_;
    }
    Token take()
    {
        Token t = peek();
        current_.reset();
        return t;
    }

private:
    Token scan()
    {
        while (i_ < s_.size() && s_[i_].isSpace())
            ++i_;
        Token t;
        // Taken after the spaces are skipped, so the end token points just past the text: for "a
        // =" it is at 4.
        t.pos = int(i_) + 1;
        if (i_ >= s_.size())
            return t;
        const qsizetype start = i_;
        const QChar c = s_[i_];
        if (c == u'(' || c == u')') {
            t.kind = c == u'(' ? Tok::LParen : Tok::RParen;
            ++i_;
        } else if (c == u'\'' || c == u'"') {
            // There is no arithmetic, so a sign directly before a digit can belong to the number:
            // a=-5 gives a word, an operator and the number -5. A sign standing alone is an
            // unexpected character.
            scanQuoted(t, c);
        } else if (c.isDigit() || ((c == u'-' || c == u'+') && i_ + 1 < s_.size() && s_[i_ + 1].isDigit())) {
            scanNumber(t, start);
        } else if (c.isLetter() || c == u'_') {
            t.kind = Tok::Word;
            while (i_ < s_.size() && (s_[i_].isLetterOrNumber() || s_[i_] == u'_'))
                ++i_;
            t.text = s_.mid(start, i_ - start);
        } else if (c == u'=' || c == u'<' || c == u'>') {
            scanComparison(t, c);
        } else {
            fail(QStringLiteral("unexpected character '%1'").arg(ShownText(QStringView(&c, 1))), t.pos);
        }
        t.raw = s_.mid(start, i_ - start);
        return t;
    }

    // A text in the quote `q`, where a doubled quote stands for one.
    void scanQuoted(Token &t, QChar q)
    {
        t.kind = Tok::Text;
        ++i_;
        for (;;) {
            if (i_ >= s_.size())
                fail(QStringLiteral("unterminated quoted text"), t.pos);
            // 'it''s' yields it's, and '' yields an empty text, since the character after its
            // second quote is not another quote. The other kind of quote is an ordinary character
            // in here.
            if (s_[i_] == q) {
                if (i_ + 1 < s_.size() && s_[i_ + 1] == q) {
                    t.text += q;
                    i_ += 2;
                    continue;
                }
                ++i_;
                return;
            }
            t.text += s_[i_++];
        }
    }

    // A number with an optional sign and fraction; a letter right after it is an error.
    void scanNumber(Token &t, qsizetype start)
    {
        t.kind = Tok::Number;
        // Steps over the sign or the first digit; scan() has made sure that a digit follows a
        // sign.
        ++i_;
        while (i_ < s_.size() && s_[i_].isDigit())
            ++i_;
        // The point is taken only with a digit behind it. In "5." it is left for the next scan,
        // which rejects it.
        if (i_ + 1 < s_.size() && s_[i_] == u'.' && s_[i_ + 1].isDigit()) {
            ++i_;
            while (i_ < s_.size() && s_[i_].isDigit())
                ++i_;
        }
        // "12abc" is reported at position 3, the letter, and not at the start of the number.
        if (i_ < s_.size() && (s_[i_].isLetter() || s_[i_] == u'_'))
            fail(QStringLiteral("unexpected character '%1'").arg(ShownText(QStringView(s_).mid(i_, 1))),
                 int(i_) + 1);
        t.text = s_.mid(start, i_ - start);
    }

    // =, <>, <, <=, >, >=, starting at the character `c`.
    void scanComparison(Token &t, QChar c)
    {
        t.kind = Tok::Op;
        ++i_;
        if (c == u'=') {
            t.op = Op::Eq;
            return;
        }
        // At the end of the text this is a null character, which matches neither test below, so a
        // final < or > stands as it is.
        const QChar d = i_ < s_.size() ? s_[i_] : QChar();
        if (c == u'<' && d == u'>') {
            t.op = Op::Ne;
            ++i_;
        } else if (d == u'=') {
            t.op = c == u'<' ? Op::Le : Op::Ge;
            ++i_;
        } else {
            t.op = c == u'<' ? Op::Lt : Op::Gt;
        }
    }

    const QString &s_;
    qsizetype i_ = 0;
    std::optional<Token> current_;
};

bool isKeyword(const Token &t, QStringView word)
{
    return t.kind == Tok::Word && t.text.compare(word, Qt::CaseInsensitive) == 0;
}

// These words are reserved in any letter case, so a field bearing one of them as its name cannot
// be used in an expression.
bool isAnyKeyword(const Token &t)
{
    for (const char16_t *k : {u"and", u"or", u"not", u"is", u"null"})
        if (isKeyword(t, QStringView(k)))
            return true;
    return false;
}

// ---- the tree ----

struct Node {
    virtual ~Node() = default;
    virtual bool eval(const FilterRecord &r) const = 0;
};
using NodePtr = std::unique_ptr<Node>;

// and/or chains are flat lists, so a long chain costs no stack depth.
struct AllOf final : Node {
    std::vector<NodePtr> parts;
    bool eval(const FilterRecord &r) const override
    {
        // With no parts the answer is true; parseAll relies on this for a blank filter.
        for (const auto &p : parts)
            if (!p->eval(r))
                return false;
        return true;
    }
};

struct AnyOf final : Node {
    std::vector<NodePtr> parts;
    bool eval(const FilterRecord &r) const override
    {
        for (const auto &p : parts)
            if (p->eval(r))
                return true;
        return false;
    }
};

struct Not final : Node {
    NodePtr inner;
    bool eval(const FilterRecord &r) const override { return !inner->eval(r); }
};

struct IsNull final : Node {
    int field = 0;
    bool negate = false;
    // `negate` turns the answer round: "is not null" holds when isNull gives false.
    bool eval(const FilterRecord &r) const override { return r.isNull(field) != negate; }
};

struct Operand {
    int field = -1; // -1: a constant
    QString text;   // the constant as text (a starred text without its "*")
    double number = 0;
    bool hasNumber = false;
};

enum class Mode { Text, Prefix, Number };

// The mode is settled once by the parser, so each record costs only fetching the field texts and
// one comparison.
struct Compare final : Node {
    Operand left, right;
    Op op = Op::Eq;
    Mode mode = Mode::Text;

    bool eval(const FilterRecord &r) const override
    {
        const QString a = left.field >= 0 ? r.text(left.field) : left.text;
        const QString b = right.field >= 0 ? r.text(right.field) : right.text;
        switch (mode) {
        case Mode::Text:
            return holds(op, compareNoCase(a, b));
        case Mode::Prefix: // the right side is the starred text
            // Only as much of the left side as the prefix is long takes part: "abacus" = 'Ab*'
            // compares "ab" with "Ab" and holds. A lone '*' leaves an empty prefix, which equals
            // every text.
            return holds(op, compareNoCase(QStringView(a).left(b.size()), b));
        case Mode::Number: {
            double x = left.number, y = right.number;
            bool ok = true;
            // Constants had their numbers read during the parse; only fields are converted for
            // each record.
            if (left.field >= 0)
                x = a.trimmed().toDouble(&ok);
            if (ok && right.field >= 0)
                y = b.trimmed().toDouble(&ok);
            // A field that does not read as a number, an empty one included, fails every operator,
            // <> too. So for an empty field n, "n <> 5" is false but "not n = 5" is true.
            if (!ok)
                return false;
            return holds(op, x < y ? -1 : (x > y ? 1 : 0));
        }
        }
        return false;
    }
};

// ---- the parser ----

class Parser {
public:
    Parser(const QString &text, const std::vector<FilterField> &fields) : lex_(text), fields_(fields) {}

    NodePtr parseAll()
    {
        // A blank text is valid and gives a filter that accepts every record.
        if (lex_.peek().kind == Tok::End)
            return std::make_unique<AllOf>();
        NodePtr e = parseOr();
        // Without this, whatever follows a complete expression, as the b in "a = 1 b", would be
        // silently ignored.
        expectEnd();
        return e;
    }

private:
    [[noreturn]] void unexpected(const Token &t)
    {
        if (t.kind == Tok::End)
            fail(QStringLiteral("unexpected end of expression"), t.pos);
        // Long tokens are cut to 40 characters to keep the message short.
        QString shown = ShownText(QStringView(t.raw).left(40));
        if (t.raw.size() > 40)
            shown += QStringLiteral("...");
        if (t.kind != Tok::Text) // a quoted text shows its own quotes
            shown = u'\'' + shown + u'\'';
        fail(QStringLiteral("unexpected %1").arg(shown), t.pos);
    }

    void expectEnd()
    {
        if (lex_.peek().kind != Tok::End)
            unexpected(lex_.peek());
    }

    // Counts the "not"s and parentheses open at the moment, both together; the 201st level throws.
    // This also bounds the depth of the tree, and so the recursion when it is evaluated and
    // destroyed.
    struct DepthGuard {
        Parser &p;
        DepthGuard(Parser &parser, int pos) : p(parser)
        {
            if (++p.depth_ > MaxDepth)
                fail(QStringLiteral("nested too deeply"), pos);
        }
        ~DepthGuard() { --p.depth_; }
    };

    // The loosest level: "a = 1 or b = 2 and c = 3" becomes AnyOf of a = 1 and an AllOf of the
    // other two. A single term is returned without a list around it.
    NodePtr parseOr()
    {
        NodePtr first = parseAnd();
        if (!isKeyword(lex_.peek(), u"or"))
            return first;
        auto any = std::make_unique<AnyOf>();
        any->parts.push_back(std::move(first));
        while (isKeyword(lex_.peek(), u"or")) {
            lex_.take();
            any->parts.push_back(parseAnd());
        }
        return any;
    }

    NodePtr parseAnd()
    {
        NodePtr first = parseFactor();
        if (!isKeyword(lex_.peek(), u"and"))
            return first;
        auto all = std::make_unique<AllOf>();
        all->parts.push_back(std::move(first));
        while (isKeyword(lex_.peek(), u"and")) {
            lex_.take();
            all->parts.push_back(parseFactor());
        }
        return all;
    }

    // "not" takes just the next factor, so "not a = 1 and b = 2" negates only the first
    // comparison.
    NodePtr parseFactor()
    {
        const Token &t = lex_.peek();
        if (isKeyword(t, u"not")) {
            // `t` refers to the lexer's lookahead, which take() empties, so its position has to be
            // read first.
            DepthGuard guard(*this, t.pos);
            lex_.take();
            auto n = std::make_unique<Not>();
            n->inner = parseFactor();
            return n;
        }
        if (t.kind == Tok::LParen) {
            DepthGuard guard(*this, t.pos);
            lex_.take();
            NodePtr e = parseOr();
            if (lex_.peek().kind != Tok::RParen)
                unexpected(lex_.peek());
            lex_.take();
            return e;
        }
        return parseComparison();
    }

    // Which kind of value an operand is, for choosing the comparison.
    enum class Kind { TextField, NumField, TextLit, StarLit, NumLit };

    struct Side {
        Operand operand;
        Kind kind = Kind::TextLit;
        // Kept so that an error found after the operand was read can still show it and its
        // position.
        Token token;
    };

    Side parseOperand()
    {
        Side s;
        s.token = lex_.take();
        const Token &t = s.token;
        switch (t.kind) {
        case Tok::Word: {
            // Checked before the lookup, so that "a = and" is reported as an unexpected word and
            // not as a missing field.
            if (isAnyKeyword(t))
                unexpected(t);
            s.operand.field = findField(t.text, t.pos);
            s.kind = fields_[size_t(s.operand.field)].numeric ? Kind::NumField : Kind::TextField;
            break;
        }
        case Tok::Text:
            // Only a star at the very end marks a prefix, and only that one is removed: 'a**' is
            // the prefix "a*", and 'a*b' is plain text.
            if (t.text.endsWith(u'*')) {
                s.kind = Kind::StarLit;
                s.operand.text = t.text.left(t.text.size() - 1);
            } else {
                s.kind = Kind::TextLit;
                s.operand.text = t.text;
            }
            break;
        case Tok::Number:
            s.kind = Kind::NumLit;
            // The digits are kept as written for comparison with a text field: name = 007 looks
            // for "007", not "7".
            s.operand.text = t.text;
            s.operand.number = t.text.toDouble(&s.operand.hasNumber);
            break;
        default:
            unexpected(t);
        }
        return s;
    }

    int findField(const QString &name, int position) const
    {
        // The first match wins when names differ only in letter case. The index returned is the
        // field number later passed to the record.
        for (size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        throw EDatabaseError(QStringLiteral("Field '%1' not found at %2").arg(name).arg(position));
    }

    // A quoted text facing a numeric field must read as a number.
    static void makeNumber(Side &s)
    {
        // Number literals already carry their value, and fields are read for each record.
        if (s.kind != Kind::TextLit)
            return;
        s.operand.number = s.operand.text.trimmed().toDouble(&s.operand.hasNumber);
        if (!s.operand.hasNumber)
            fail(QStringLiteral("%1 is not a number").arg(ShownText(s.token.raw)), s.token.pos);
    }

    NodePtr parseComparison()
    {
        Side left = parseOperand();
        if (isKeyword(lex_.peek(), u"is")) {
            const Token is = lex_.take();
            // Only a field can be tested for null; "5 is null" is rejected at the "is".
            if (left.operand.field < 0)
                unexpected(is);
            auto n = std::make_unique<IsNull>();
            n->field = left.operand.field;
            if (isKeyword(lex_.peek(), u"not")) {
                lex_.take();
                n->negate = true;
            }
            if (!isKeyword(lex_.peek(), u"null"))
                unexpected(lex_.peek());
            lex_.take();
            return n;
        }
        if (lex_.peek().kind != Tok::Op)
            unexpected(lex_.peek());
        Op op = lex_.take().op;
        Side right = parseOperand();

        auto c = std::make_unique<Compare>();
        // Compare expects the starred text on the right, so 'a*' < name is turned into name >
        // 'a*'. With stars on both sides nothing is exchanged, and the left text is cut to the
        // right one's length.
        if (left.kind == Kind::StarLit && right.kind != Kind::StarLit) {
            std::swap(left, right);
            op = flipped(op);
        }
        // The order of these tests matters. A starred text comes first, even against a numeric
        // field, so price = '1*' matches 12 and 100 by their digits. A text field on either side
        // comes next and makes the whole comparison textual.
        if (right.kind == Kind::StarLit) {
            c->mode = Mode::Prefix;
        } else if (left.kind == Kind::TextField || right.kind == Kind::TextField) {
            c->mode = Mode::Text;
        } else if (left.kind == Kind::NumField || right.kind == Kind::NumField ||
                   (left.kind == Kind::NumLit && right.kind == Kind::NumLit)) {
            // Converts a quoted constant now, so that n = 'abc' fails in the parse and not on some
            // record.
            makeNumber(left);
            makeNumber(right);
            c->mode = Mode::Number;
        } else {
            // What remains is two constants, at least one of them quoted: '5' = 5 holds, '5' = 5.0
            // does not.
            c->mode = Mode::Text;
        }
        c->left = std::move(left.operand);
        c->right = std::move(right.operand);
        c->op = op;
        return c;
    }

    Lexer lex_;
    // Like the lexer's text, this belongs to the caller of parse and must outlive the parser.
    const std::vector<FilterField> &fields_;
    int depth_ = 0;
};

class Expression final : public FilterExpression {
public:
    explicit Expression(NodePtr root) : root_(std::move(root)) {}
    bool matches(const FilterRecord &record) const override { return root_->eval(record); }

private:
    NodePtr root_;
};

} // namespace

std::unique_ptr<FilterExpression> FilterExpression::parse(const QString &text,
                                                          const std::vector<FilterField> &fields)
{
    Parser parser(text, fields);
    return std::make_unique<Expression>(parser.parseAll());
}
