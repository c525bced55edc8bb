/*
 * Turns field specs into field definitions and creates or password-protects tables with them.
 * CreateTableFromSpec passes each slot in use through FieldDefsFromSpec, which walks the spec word
 * by word and lets typeOf decide where a field starts, and ends in SetTablePassword when a
 * password is given. Bad slot numbers and counts raise EKwirdelError, bad spec texts and an empty
 * password EDatabaseError.
 */
#include "store/bdeunit.h"

#include "common/Errors.h"
#include "common/TextUtils.h"
#include "store/TTableDBF.h"

QString &TFieldSpecs::operator[](int slot)
{
    if (slot < 1 || slot > Slots)
        throw EKwirdelError(QStringLiteral("Field spec slot %1 is out of range").arg(slot));
    return slots_[size_t(slot - 1)];
}

const QString &TFieldSpecs::operator[](int slot) const
{
    // The other overload checks the range and hands out a reference without writing, so one check
    // serves both.
    return const_cast<TFieldSpecs &>(*this)[slot];
}

void TFieldSpecs::setCount(int count)
{
    if (count < 0 || count > Slots)
        throw EKwirdelError(QStringLiteral("Field spec count %1 is out of range").arg(count));
    count_ = count;
}

void TFieldSpecs::clear()
{
    // Goes through the whole array, not just the first count_ slots, since a slot past the count
    // can hold text too.
    for (QString &s : slots_)
        s.clear();
    count_ = 0;
}

namespace {

bool typeOf(const QString &word, TFieldType &type)
{
    // Exactly one character, case-sensitive: "s" or "Str" define nothing.
    static const struct {
        char16_t letter;
        TFieldType type;
    } letters[] = {{u'S', TFieldType::ftString},   {u'I', TFieldType::ftInteger},
                   {u'C', TFieldType::ftCurrency}, {u'D', TFieldType::ftDate},
                   {u'M', TFieldType::ftMemo},     {u'+', TFieldType::ftAutoInc}};
    if (word.size() != 1)
        return false;
    for (const auto &l : letters) {
        if (word[0] == QChar(l.letter)) {
            type = l.type;
            return true;
        }
    }
    return false;
}

} // namespace

QList<TFieldDef> FieldDefsFromSpec(const QString &spec)
{
    QList<TFieldDef> defs;
    const int words = WordCount(spec);
    for (int j = 1; j <= words; ++j) {
        TFieldType type;
        if (!typeOf(ExtractWords(j, 1, spec), type))
            continue;
        TFieldDef def;
        def.type = type;
        def.required = false;
        def.name = ExtractWords(j + 1, 1, spec);
        if (def.name.isEmpty())
            throw EDatabaseError(QStringLiteral("Field spec '%1' has no field name after '%2'")
                                     .arg(spec, ExtractWords(j, 1, spec)));
        if (type == TFieldType::ftString) {
            const QString sizeWord = ExtractWords(j + 2, 1, spec);
            bool ok = false;
            def.size = sizeWord.toInt(&ok, 10);
            // An empty word fails toInt as well, so this test must come before the one on ok to
            // give its own message.
            if (sizeWord.isEmpty())
                throw EDatabaseError(QStringLiteral("Field '%1' needs a size").arg(def.name));
            if (!ok)
                throw EDatabaseError(
                    QStringLiteral("Field '%1' needs a numeric size, not '%2'").arg(def.name, sizeWord));
            if (def.size < 1)
                throw EDatabaseError(
                    QStringLiteral("Field '%1' has an invalid size: %2").arg(def.name).arg(def.size));
        }
        defs.append(def);
    }
    return defs;
}

void CreateTableFromSpec(TTableDBF &table, const QString &fileName, const QString &password,
                         const TFieldSpecs &specs)
{
    table.close();
    table.setDatabaseName(QString());
    table.setTableName(fileName);
    table.setTableType(TTableType::ttParadox);

    if (specs.count() > 0) {
        table.fieldDefs().clear();
        for (int slot = 1; slot <= specs.count(); ++slot)
            table.fieldDefs().append(FieldDefsFromSpec(specs[slot]));
        table.indexDefs().clear();
        table.indexDefs().append(TIndexDef{QString(), ExtractWords(2, 1, specs[1]), ixPrimary});
    }

    table.createTable();

    if (!password.isEmpty())
        SetTablePassword(table, password);
}

void SetTablePassword(TTableDBF &table, const QString &password)
{
    if (password.isEmpty())
        throw EDatabaseError(QStringLiteral("A table password must not be empty"));
    table.setExclusive(true);
    table.open();
    table.protectWithPassword(password);
    table.close();
    // Reached only once protectWithPassword has returned: if that throws, the session is not given
    // the password.
    TSession::Default().AddPassword(password);
    // Proves the session now opens the protected table.
    table.open();
    table.close();
}
