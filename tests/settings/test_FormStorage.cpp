/*
 * Checks that TFormStorage writes a window's position, state, grid font, colour and columns to an
 * INI file and reads them back, leaving out values that make no sense. The tests build a Window,
 * get a storage for it from the Storage fixture, and look at the widget or at the file afterwards.
 * How long the storage lives matters: one that was restored and not saved since writes the file
 * when it is destroyed, so a Restore on a temporary storage also saves at the end of that
 * statement. Tests that run several cases therefore write the file afresh for each one.
 */
#include "common/Errors.h"
#include "settings/FormStorage.h"
#include "settings/PLACEMNT2.h"
#include "settings/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString Section = QStringLiteral("TMainForm");
const QString Columns = QStringLiteral("TMainFormRxDBGrid1");

// A fixed-size window with a two-column grid, like the program's windows.
struct Window {
    Window()
    {
        // Without a frame the position and the frame position agree, so the stored numbers can be
        // compared directly with those passed to move.
        widget.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        widget.setFixedSize(400, 300);
        // Several tests expect (60, 50) again as the sign that a stored position was not applied.
        widget.move(60, 50);
        model.setHorizontalHeaderLabels({QStringLiteral("Word"), QStringLiteral("Description")});
        // The grid is a child of the widget, which deletes it; the plain pointer below owns
        // nothing.
        grid = new QTableView(&widget);
        grid->setModel(&model);
        // The two widths differ so that a width given back to the wrong column would show.
        grid->setColumnWidth(0, 120);
        grid->setColumnWidth(1, 200);
    }
    QWidget widget;
    QStandardItemModel model{0, 2};
    QTableView *grid = nullptr;
};

class Storage : public ::testing::Test {
protected:
    // The caller decides when the storage dies, and with it whether the save on destruction
    // happens inside the test. The window must outlive the storage, which works on its widget and
    // grid.
    std::unique_ptr<TFormStorage> storageOf(Window &w)
    {
        auto s = std::make_unique<TFormStorage>(&w.widget, Section, w.grid);
        s->IniFileName = path();
        return s;
    }
    QString path() const { return dir.filePath(QStringLiteral("kwirdel.INI")); }
    // Opening with WriteOnly empties the file first, so nothing from an earlier case or save
    // remains. The file is closed on return, which puts the text on disk before a Restore reads
    // it. A failed ASSERT leaves only this helper, not the calling test.
    void writeIni(const QByteArray &text)
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // A new TProfileFile is made for each call, so a check after a second save does not depend on
    // an object made before it. The default text tells an absent key from an empty one.
    QString value(const QString &section, const QString &key) const
    {
        return TProfileFile(path()).readString(section, key, QStringLiteral("<missing>"));
    }
    QTemporaryDir dir;
};

TEST_F(Storage, DefaultFileIsNamedAfterTheProgramInTheConfigurationFolder)
{
    Window w;
    // Built directly because storageOf would set IniFileName. It is never restored, so its
    // destruction does not write to the configuration folder.
    TFormStorage s(&w.widget, Section, w.grid);
    EXPECT_TRUE(s.fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    EXPECT_TRUE(s.fileName().endsWith(QStringLiteral(".INI")));
}

TEST_F(Storage, SaveWritesPlacementColumnsAndFont)
{
    Window w;
    w.widget.move(100, 80);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(20);
    font.setBold(true);
    font.setItalic(true);
    w.grid->setFont(font);
    storageOf(w)->Save();

    const QString size = TFormStorage::ScreenSizeSuffix(&w.widget);
    EXPECT_EQ(value(Section, QStringLiteral("FormVersion")), QStringLiteral("0"));
    EXPECT_EQ(value(Section, QStringLiteral("ShowCmd")), QStringLiteral("1"));
    EXPECT_EQ(value(Section, QStringLiteral("PixelsPerInch")),
              QString::number(TFormStorage::PixelsPerInch(&w.widget)));
    // The four numbers are left, top, right and bottom, not width and height: 100 + 400 = 500 and
    // 80 + 300 = 380. The same text is stored a second time under a key that ends in the screen
    // size.
    EXPECT_EQ(value(Section, QStringLiteral("NormPos")), QStringLiteral("100,80,500,380"));
    EXPECT_EQ(value(Section, QStringLiteral("NormPos") + size), QStringLiteral("100,80,500,380"));
    EXPECT_EQ(value(Section, QStringLiteral("MinMaxPos") + size), QStringLiteral("-1,-1,-1,-1"));
    EXPECT_EQ(value(Section, QStringLiteral("Visible")), QStringLiteral("0"));
    EXPECT_EQ(value(Section, QStringLiteral("RxDBGrid1_FontName")), QStringLiteral("Liberation Sans"));
    // A height in pixels is stored as a negative number, so 20 pixels become -20.
    EXPECT_EQ(value(Section, QStringLiteral("RxDBGrid1_FontHeight")), QStringLiteral("-20"));
    EXPECT_EQ(value(Section, QStringLiteral("RxDBGrid1_FontStyle")), QStringLiteral("[fsBold,fsItalic]"));
    EXPECT_EQ(value(Section, QStringLiteral("RxDBGrid1_FontPitch")), QStringLiteral("fpDefault"));
    // A column is keyed by its heading, and the value is its place followed by its width.
    EXPECT_EQ(value(Columns, QStringLiteral("RxDBGrid1.Word")), QStringLiteral("0,120"));
    EXPECT_EQ(value(Columns, QStringLiteral("RxDBGrid1.Description")), QStringLiteral("1,200"));
}

TEST_F(Storage, FontAndColumnsComeBackInAFreshWindow)
{
    {
        Window w;
        QFont font(QStringLiteral("Liberation Serif"));
        font.setPixelSize(17);
        font.setUnderline(true);
        w.grid->setFont(font);
        // Puts Description in front of Word. The width set next still goes to Word, because
        // setColumnWidth counts columns in the model's order and not in the order shown.
        w.grid->horizontalHeader()->moveSection(1, 0);
        w.grid->setColumnWidth(0, 150);
        storageOf(w)->Save();
    }
    Window again;
    storageOf(again)->Restore();
    EXPECT_EQ(again.grid->font().family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(again.grid->font().pixelSize(), 17);
    EXPECT_TRUE(again.grid->font().underline());
    EXPECT_FALSE(again.grid->font().bold());
    EXPECT_EQ(again.grid->horizontalHeader()->visualIndex(1), 0);
    EXPECT_EQ(again.grid->horizontalHeader()->visualIndex(0), 1);
    EXPECT_EQ(again.grid->columnWidth(0), 150);
    EXPECT_EQ(again.grid->columnWidth(1), 200);
}

// A position is used only when the stored pixels per inch equal the current ones, there are four
// numbers, and right lies beyond left. The right and bottom do not resize the window: 10 20 30 40
// describes 20 x 20, yet the window moves to (10, 20) and stays 400 x 300.
TEST_F(Storage, PositionKeepsTheWindowsSizeAndNeedsTheSamePixelsPerInch)
{
    Window w;
    const int ppi = TFormStorage::PixelsPerInch(&w.widget);
    struct Case {
        QByteArray text;
        QPoint expected;
    } cases[] = {
        {"[TMainForm]\nPixelsPerInch=" + QByteArray::number(ppi) + "\nNormPos=10 20 30 40\n", {10, 20}},
        {"[TMainForm]\nPixelsPerInch=" + QByteArray::number(ppi + 24) + "\nNormPos=10,20,500,400\n",
         {60, 50}},
        {"[TMainForm]\nNormPos=10,20,500,400\n", {60, 50}},
        {"[TMainForm]\nPixelsPerInch=" + QByteArray::number(ppi) + "\nNormPos=300,20,300,400\n", {60, 50}},
        {"[TMainForm]\nPixelsPerInch=" + QByteArray::number(ppi) + "\nNormPos=1,2,3\n", {60, 50}},
        // The form with the screen size wins over the plain one.
        {"[TMainForm]\nPixelsPerInch=" + QByteArray::number(ppi) + "\nNormPos=1,2,3,4\nNormPos" +
             TFormStorage::ScreenSizeSuffix(&w.widget).toLatin1() + "=70,90,99,99\n",
         {70, 90}},
    };
    for (const Case &c : cases) {
        // Back to the starting place, or a rejected position would seem to have moved the window
        // to where the previous case left it.
        w.widget.move(60, 50);
        writeIni(c.text);
        storageOf(w)->Restore();
        EXPECT_EQ(w.widget.pos(), c.expected) << c.text.constData();
        EXPECT_EQ(w.widget.size(), QSize(400, 300)) << c.text.constData();
    }
}

TEST_F(Storage, ChangedPixelsPerInchLeavesThePlacementFileToDecide)
{
    Window w;
    const int ppi = TFormStorage::PixelsPerInch(&w.widget);
    writeIni("[TMainForm]\nPixelsPerInch=" + QByteArray::number(ppi + 48) +
             "\nNormPos=10,20,410,320\n[MainForm]\nPlaceNormPosL=222\nPlaceNormPosT=111\nPlaceNormPosR=622\n"
             "PlaceNormPosB=411\n");
    // The position is refused because the stored value is 48 above the current one. The temporary
    // storage then saves into the same file as it goes, so the second half also relies on the
    // MainForm section surviving that save.
    storageOf(w)->Restore();
    EXPECT_EQ(w.widget.pos(), QPoint(60, 50));
    TMyPlacement placement(&w.widget);
    placement.IniFileName = path();
    placement.Section = QStringLiteral("MainForm");
    placement.RestorePlacement();
    EXPECT_EQ(w.widget.pos(), QPoint(222, 111));
}

// 3 maximizes, 2 and 7 minimize, and the rest, including the unknown 42 and an empty value, give a
// normal window.
TEST_F(Storage, ShowCommandGivesTheState)
{
    const struct {
        const char *cmd;
        Qt::WindowStates state;
    } cases[] = {{"1", Qt::WindowNoState},   {"9", Qt::WindowNoState},   {"3", Qt::WindowMaximized},
                 {"2", Qt::WindowMinimized}, {"7", Qt::WindowMinimized}, {"42", Qt::WindowNoState},
                 {"", Qt::WindowNoState}};
    for (const auto &c : cases) {
        Window w;
        writeIni(QByteArray("[TMainForm]\nShowCmd=") + c.cmd + "\n");
        storageOf(w)->Restore();
        EXPECT_EQ(w.widget.windowState(), c.state) << c.cmd;
    }
}

TEST_F(Storage, NothingStoredCentresWhenAsked)
{
    Window w;
    w.widget.move(0, 0);
    auto s = storageOf(w);
    s->CentreWhenNew = true;
    s->Restore();
    const QRect area = w.widget.screen()->availableGeometry();
    // Halving an odd width or height can shift the centre by a pixel, hence the tolerance of 1.
    EXPECT_LE(std::abs(w.widget.frameGeometry().center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(w.widget.frameGeometry().center().y() - area.center().y()), 1);
    // The storage is still alive here, so its save on destruction has not happened yet; this shows
    // that Restore alone creates no file.
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(Storage, DestructionSavesOnlyAfterAnUnsavedRestore)
{
    Window w;
    storageOf(w).reset(); // never restored: nothing written
    EXPECT_FALSE(QFile::exists(path()));
    {
        auto s = storageOf(w);
        s->Restore();
        s->Save();
    } // saved since the restore
    // An explicit Save of this hidden window stores 0, while the save on destruction stores 1.
    // Finding 0 here shows that the destructor did not write again after the Save, and the 1
    // further down that it did write when Restore was not followed by one.
    EXPECT_EQ(value(Section, QStringLiteral("Visible")), QStringLiteral("0"));
    {
        auto s = storageOf(w);
        s->Restore();
    }
    EXPECT_EQ(value(Section, QStringLiteral("Visible")), QStringLiteral("1"));
}

// A folder of the same name stands in the file's place, so opening it for writing fails whatever
// the user's rights.
TEST_F(Storage, UnwritableFileRaisesTheWriteError)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("kwirdel.INI")));
    Window w;
    EXPECT_THROW(storageOf(w)->Save(), EWriteError);
}

// The window is moved just far enough for the top 32 pixels to be on the screen over its full
// width. As QRect::right() and bottom() are the last pixels inside, 1 is added: an area of 1920 x
// 1040 at (0, 0) gives (1520, 1008) for the second case.
TEST_F(Storage, StoredPositionOffEveryScreenComesBackWithItsCaptionBand)
{
    Window w;
    const int ppi = TFormStorage::PixelsPerInch(&w.widget);
    const QRect area = w.widget.screen()->availableGeometry();
    const struct {
        const char *name;
        QPoint stored;
        QPoint expected;
    } cases[] = {
        {"on the screen", area.topLeft() + QPoint(30, 40), area.topLeft() + QPoint(30, 40)},
        {"beyond the bottom right", area.bottomRight() + QPoint(3000, 3000),
         QPoint(area.right() + 1 - 400, area.bottom() + 1 - 32)},
        {"beyond the top left", area.topLeft() - QPoint(900, 900), area.topLeft()},
    };
    for (const auto &c : cases) {
        w.widget.move(60, 50);
        writeIni(QStringLiteral("[TMainForm]\nPixelsPerInch=%1\nNormPos=%2,%3,%4,%5\n")
                     .arg(ppi)
                     .arg(c.stored.x())
                     .arg(c.stored.y())
                     .arg(c.stored.x() + 400)
                     .arg(c.stored.y() + 300)
                     .toLatin1());
        storageOf(w)->Restore();
        EXPECT_EQ(w.widget.pos(), c.expected) << c.name;
    }
}

// A refused value must leave the window's own font and colour alone, and the next Save must store
// those instead. The font of 23 pixels and the dark blue are set beforehand so that both can be
// recognized afterwards.
TEST_F(Storage, AbsurdStoredValuesAreIgnoredAndNotWrittenBack)
{
    const struct {
        const char *name;
        const char *key;
        const char *value;
    } cases[] = {
        {"font height far too large", "RxDBGrid1_FontHeight", "-1000000"},
        {"positive font height far too large", "RxDBGrid1_FontHeight", "1000000"},
        {"font size far too large", "RxDBGrid1_FontSize", "-2147483648"},
        {"colour beyond 24 bits", "RxDBGrid1_FontColor", "-16777211"},
    };
    for (const auto &c : cases) {
        Window w;
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(23);
        w.grid->setFont(font);
        QPalette palette = w.grid->palette();
        palette.setColor(QPalette::Text, QColor(0, 0, 128));
        w.grid->setPalette(palette);
        QByteArray text = QByteArray("[TMainForm]\n") + c.key + "=" + c.value + "\n";
        // The key is wrapped in a QByteArray because comparing two plain char pointers would
        // compare addresses, not text.
        if (QByteArray(c.key) == "RxDBGrid1_FontSize")
            text += "RxDBGrid1_FontHeight=0\n"; // the size counts only without a height
        writeIni(text);
        auto storage = storageOf(w);
        storage->Restore();
        EXPECT_EQ(w.grid->font().pixelSize(), 23) << c.name;
        EXPECT_EQ(w.grid->palette().color(QPalette::Text), QColor(0, 0, 128)) << c.name;
        storage->Save();
        EXPECT_EQ(value(Section, QStringLiteral("RxDBGrid1_FontHeight")), QStringLiteral("-23")) << c.name;
        // The stored colour has blue in its highest byte and red in its lowest, so blue 128 is 128
        // * 65536 = 8388608.
        EXPECT_EQ(value(Section, QStringLiteral("RxDBGrid1_FontColor")), QString::number(128 << 16))
            << c.name;
        EXPECT_NE(value(Section, QLatin1String(c.key)), QLatin1String(c.value)) << c.name;
    }
}

// A bad number in NormPos discards the whole position, but each column is judged by itself: Word
// keeps its 120 while Description takes the stored 180.
TEST_F(Storage, AbsurdPositionOrColumnWidthIsIgnored)
{
    Window w;
    const int ppi = TFormStorage::PixelsPerInch(&w.widget);
    writeIni("[TMainForm]\nPixelsPerInch=" + QByteArray::number(ppi) +
             "\nNormPos=-2147483648,100000,300,400\n[TMainFormRxDBGrid1]\nRxDBGrid1.Word=0,99999999\n"
             "RxDBGrid1.Description=1,180\n");
    storageOf(w)->Restore();
    EXPECT_EQ(w.widget.pos(), QPoint(60, 50));
    EXPECT_EQ(w.grid->columnWidth(0), 120);
    EXPECT_EQ(w.grid->columnWidth(1), 180);
}

TEST(FourIntegers, BlanksOrCommas)
{
    int v[4] = {};
    ASSERT_TRUE(TFormStorage::ParseFour(QStringLiteral("1, 2 ,3  4"), v));
    // Weighting the numbers by 1, 10, 100 and 1000 checks their order in one comparison: 1 + 20 +
    // 300 + 4000 = 4321. It also shows that a comma with blanks around it, or two blanks together,
    // separates only once.
    EXPECT_EQ(v[0] + v[1] * 10 + v[2] * 100 + v[3] * 1000, 4321);
    ASSERT_TRUE(TFormStorage::ParseFour(QStringLiteral("-5,-6,7,8"), v));
    EXPECT_EQ(v[0], -5);
    EXPECT_FALSE(TFormStorage::ParseFour(QStringLiteral("1,2,3"), v));
    EXPECT_FALSE(TFormStorage::ParseFour(QStringLiteral("1,2,x,4"), v));
}

} // namespace
