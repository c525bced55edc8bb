#pragma once

#include "settings/ProfileFile.h"
#include "settings/WordListSettings.h"
#include "support/WindowTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

// A data folder whose own table holds three words, its settings file and the word lists' tables
// made in it, for the tests of the word lists' window and what lies beneath it.
class WordListsFolder : public ::testing::Test {
protected:
    WordListsFolder()
        : folder({{"CAT", "Small domestic animal"}, {"COT", "Bed for a baby"}, {"EMU", "Large bird"}})
    {
    }

    QString dataFolder() const { return folder.path(); }
    QString ownTable() const { return folder.tablePath(); }
    QString ini() const { return folder.file("kwirdel.INI"); }

    // A word table of the data folder (name relative to it), its folder made when missing.
    void makeList(const QString &name, const QList<Row> &rows) const
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(folder.file(name)).absolutePath()));
        CreateWordTable(folder.file(name), rows);
    }
    void writeSettings(const QByteArray &text) const { folder.writeFile("kwirdel.INI", text); }

    // The section of the word lists as "key=value" lines, in the file's order.
    QStringList section() const
    {
        const TProfileFile file(ini());
        QStringList lines;
        for (const QString &key : file.keys(WordListsSection))
            lines << key + '=' + file.readString(WordListsSection, key);
        return lines;
    }

    // The names of every file of a folder of the data folder ("" for itself), hidden ones too.
    QStringList files(const QString &sub = QString()) const
    {
        return QDir(folder.file(sub)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    ProgramFolder folder;
};
