#pragma once

#include <QList>
#include <QString>

#include <array>

class TTableDBF;
struct TFieldDef;

// Building a table from field specs. A field spec is a text of blank-separated words; a word
// that is exactly one of the type letters "S" (text), "I" (32-bit integer), "C" (currency),
// "D" (date), "M" (memo), "+" (auto-increment) starts a field: the next word is its name and,
// for "S", the word after the name its size. Every word position is examined, so one spec may
// hold several fields, and a name or size that is itself a type letter starts another one.

// The specs of a table's fields, handed to CreateTableFromSpec: slots 1 to 255, of which the
// first count() are read.
class TFieldSpecs {
public:
    static constexpr int Slots = 255;
    QString &operator[](int slot); // 1..Slots, else EKwirdelError
    const QString &operator[](int slot) const;
    // Slots in use from slot 1 on; later slots are not read.
    int count() const { return count_; }
    void setCount(int count); // 0..Slots, else EKwirdelError
    // Every slot emptied, none in use.
    void clear();
    QString *begin() { return slots_.data(); }
    QString *end() { return slots_.data() + Slots; }
    const QString *begin() const { return slots_.data(); }
    const QString *end() const { return slots_.data() + Slots; }

private:
    std::array<QString, Slots> slots_;
    int count_ = 0;
};

// The fields one spec defines, in order. Throws EDatabaseError when a type letter has no name
// after it or an "S" field lacks a numeric size.
QList<TFieldDef> FieldDefsFromSpec(const QString &spec);

// Closes the table object and points it at fileName (a full path, Paradox type, no database
// name). With slots of `specs` in use its field definitions become those of the specs and its
// only index the primary key on the second word of slot 1; with none the object's definitions
// are used as they stand. Then creates the table, replacing any of that name with its index
// files, and protects it when a password is given. Leaves the object closed. Nothing is undone
// on failure: the object keeps the settings made so far.
void CreateTableFromSpec(TTableDBF &table, const QString &fileName, const QString &password,
                         const TFieldSpecs &specs);

// Protects the table by a master password and adds it to the default session, so this program
// can still open it. This is an access check, not encryption: the records stay readable to
// anyone who reads the file directly. Only a salted, slow hash of the password is kept.
// Leaves the object closed and in exclusive mode.
void SetTablePassword(TTableDBF &table, const QString &password);
