/*
 * Fills bill templates in two passes: parseTemplate turns the text into a tree of nodes, and
 * expandNodes walks that tree, writing text and looking names up through a TemplateScope. Names
 * walks the same tree without data, so a caller can learn what a template reads. Two kinds of
 * failure are kept apart: a malformed block leaves as an Exception, while a passed bound is thrown
 * as TemplateTooLarge and caught inside Expand and Names.
 */
#include "sale/print/ReceiptTemplate.h"

#include "core/tools/Exceptions.h"
#include "core/tools/Money.h"

#include <QRegularExpression>

#include <vector>

namespace quellix {

namespace {

// One piece of a parsed template: text with fields, or a block with children.
struct TemplateNode
{
    enum Kind { Text, Each, If } kind = Text;
    QString text;   // the literal text, or the data set / condition name
    bool negated = false;
    std::vector<TemplateNode> children;
};

// Borrows the data and the current row, so both must outlive it. The row wins whenever it contains
// the name, even with a null value. A nested "each" replaces the row, so its body sees the inner
// row and the main values but not the outer row.
struct TemplateScope
{
    const ReceiptTemplate::Data &data;
    const QVariantMap *row = nullptr;

    QVariant value(const QString &name) const
    {
        if (row && row->contains(name))
            return row->value(name);
        return data.values.value(name);
    }
};

[[noreturn]] void templateFault(const QString &reason)
{
    throw Exception(QStringLiteral("单据格式错误：") + reason);
}

// A template past the filler's bounds: it prints its reason instead of
// keeping the cashier waiting on a receipt that would never end.
struct TemplateTooLarge
{
    QString reason;
};

// Work and output of one fill: every node visited counts a step.
struct FillBudget
{
    qsizetype steps = 0;
    // Called on entry to a node, before that node writes, so both bounds are tested against the
    // work done so far.
    void step(const QString &out)
    {
        if (++steps > ReceiptTemplate::MaxSteps)
            throw TemplateTooLarge{QStringLiteral("内容过多，超过 %1 步").arg(ReceiptTemplate::MaxSteps)};
        if (out.size() > ReceiptTemplate::MaxOutputChars)
            throw TemplateTooLarge{QStringLiteral("内容超过 %1 字").arg(ReceiptTemplate::MaxOutputChars)};
    }
};

// Keeps one child list per open block plus one for the top level, so stack is always one longer
// than open. For the text A, an "if x", B, an "end" and C, A goes to the top list and B to a
// second one; "end" moves B into the "if" node and that node into the top list, where C follows.
// Other HTML comments do not match and stay literal text.
std::vector<TemplateNode> parseTemplate(const QString &text)
{
    static const QRegularExpression block(QStringLiteral("<!--\\s*(each|if|end)\\b\\s*([^>]*?)\\s*-->"));
    std::vector<std::vector<TemplateNode>> stack(1);
    std::vector<TemplateNode> open;
    qsizetype at = 0;
    auto it = block.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > at)
            stack.back().push_back({TemplateNode::Text, text.mid(at, m.capturedStart() - at), false, {}});
        at = m.capturedEnd();
        const QString word = m.captured(1);
        if (word == QLatin1String("end")) {
            if (open.empty())
                templateFault(QStringLiteral("多余的 end"));
            TemplateNode node = std::move(open.back());
            open.pop_back();
            node.children = std::move(stack.back());
            stack.pop_back();
            stack.back().push_back(std::move(node));
            continue;
        }
        TemplateNode node;
        node.kind = word == QLatin1String("each") ? TemplateNode::Each : TemplateNode::If;
        node.text = m.captured(2);
        if (node.kind == TemplateNode::If && node.text.startsWith(QLatin1Char('!'))) {
            node.negated = true;
            node.text = node.text.mid(1).trimmed();
        }
        if (node.text.isEmpty())
            templateFault(word + QStringLiteral(" 缺少名称"));
        // Tested before the push, so eight open blocks are accepted and the ninth is refused; this
        // also limits how deep expandNodes can recurse.
        if (int(open.size()) >= ReceiptTemplate::MaxNesting)
            throw TemplateTooLarge{QStringLiteral("块嵌套超过 %1 层").arg(ReceiptTemplate::MaxNesting)};
        open.push_back(std::move(node));
        stack.emplace_back();
    }
    if (!open.empty())
        templateFault(open.back().text + QStringLiteral(" 没有 end"));
    if (at < text.size())
        stack.back().push_back({TemplateNode::Text, text.mid(at), false, {}});
    return std::move(stack.front());
}

// A name holds no space, angle bracket or further brace, so a style rule such as "{ margin: 0 }"
// is left as text.
const QRegularExpression &templateFieldPattern()
{
    static const QRegularExpression field(QStringLiteral("\\{([^{}<>\\s]+)\\}"));
    return field;
}

// Inserted values are not scanned again, so a customer name containing braces prints as written.
// An unknown name gives empty text.
QString fillFields(const QString &text, const TemplateScope &scope)
{
    QString out;
    qsizetype at = 0;
    auto it = templateFieldPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        out += ReceiptTemplate::Text(scope.value(m.captured(1))).toHtmlEscaped();
        at = m.capturedEnd();
    }
    out += text.mid(at);
    return out;
}

void expandNodes(const std::vector<TemplateNode> &nodes, const TemplateScope &scope, QString &out, FillBudget &budget)
{
    for (const TemplateNode &node : nodes) {
        budget.step(out);
        switch (node.kind) {
        case TemplateNode::Text:
            out += fillFields(node.text, scope);
            break;
        case TemplateNode::If:
            // The comparison flips the test for "!": an unset value with negated true differs, so
            // the children are kept.
            if (ReceiptTemplate::IsSet(scope.value(node.text)) != node.negated)
                expandNodes(node.children, scope, out, budget);
            break;
        case TemplateNode::Each:
            // An unknown data set gives an empty list, so the block prints nothing.
            for (const QVariantMap &row : scope.data.sets.value(node.text)) {
                TemplateScope inner{scope.data, &row};
                expandNodes(node.children, inner, out, budget);
            }
            break;
        }
    }
}

} // namespace

QString ReceiptTemplate::Expand(const QString &templateText, const Data &data)
{
    QString out;
    FillBudget budget;
    try {
        expandNodes(parseTemplate(templateText), TemplateScope{data, nullptr}, out, budget);
    } catch (const TemplateTooLarge &e) {
        // What was filled so far is dropped; only the reason prints.
        return QStringLiteral("<p>%1</p>").arg((QStringLiteral("单据格式错误：") + e.reason).toHtmlEscaped());
    }
    return out;
}

QStringList ReceiptTemplate::Names(const QString &templateText)
{
    QStringList names;
    // The lambda receives itself as self because it cannot name itself while being defined. Names
    // of data sets are not collected, but the fields inside their blocks are.
    const auto collect = [&names](const std::vector<TemplateNode> &nodes, const auto &self) -> void {
        for (const TemplateNode &node : nodes) {
            if (node.kind == TemplateNode::Text) {
                auto it = templateFieldPattern().globalMatch(node.text);
                while (it.hasNext()) {
                    const QString name = it.next().captured(1);
                    if (!names.contains(name))
                        names << name;
                }
            } else {
                if (node.kind == TemplateNode::If && !names.contains(node.text))
                    names << node.text;
                self(node.children, self);
            }
        }
    };
    try {
        collect(parseTemplate(templateText), collect);
    } catch (const TemplateTooLarge &) {
        // Expand prints the reason; there is nothing to look up for it.
    }
    return names;
}

bool ReceiptTemplate::IsSet(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
    case QMetaType::Float:
        // Money below half a cent prints as 0.00: treat it as nothing.
        return !IsZeroMoney(value.toDouble());
    default:
        // Text is tested only for being empty, so the string "0" counts as set while the integer 0
        // does not.
        return !value.toString().isEmpty();
    }
}

// Only floating-point values get two decimals: 3.0 prints as 3.00, but the integer 3 as 3. Strings
// pass unchanged, so a value formatted beforehand keeps its form.
QString ReceiptTemplate::Text(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double v = value.toDouble();
        // A remainder below half a cent would print as "-0.00".
        return QString::number(IsZeroMoney(v) ? 0.0 : RoundMoney(v), 'f', 2);
    }
    return value.toString();
}

} // namespace quellix
