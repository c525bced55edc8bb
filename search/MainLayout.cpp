/*
 * Creates the main window's widgets one at a time, each on the given parent at fixed pixel
 * coordinates, and returns the pointer without keeping it, so the parent owns the widget in Qt's
 * usual way. The functions share no state and can be called in whatever order the window needs.
 * Colours go through one palette helper. The caller wires the signals and decides how the widgets
 * move when the window grows.
 */
#include "search/MainLayout.h"

#include "controls/CellTips.h"
#include "controls/FormLook.h"
#include "controls/TCharLed.h"
#include "controls/TDFWImageButton.h"
#include "search/InputLimit.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace {

// Works on a copy of the palette and sets it back, so the other roles keep their colours:
// MakeModeHint calls this twice, and its text colour does not undo the green set before.
void SetColor(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

} // namespace

QFrame *MakeInputFrame(QWidget *parent, int left)
{
    auto *frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Box | QFrame::Raised);
    frame->setGeometry(left, 64, 351, 31);
    return frame;
}

QLabel *MakeCaption(QWidget *parent, const QString &text, const QRect &geometry)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(geometry);
    l->setFont(ArialPixels(20));
    SetColor(l, QPalette::WindowText, Qt::yellow);
    return l;
}

QComboBox *MakeHistoryInput(QWidget *parent, const QRect &geometry, int maxLength, QObject *keys)
{
    auto *box = new QComboBox(parent);
    box->setEditable(true);
    // Return must not add the typed text to the list by itself; the history changes only where the
    // window asks for it.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setGeometry(geometry);
    box->setFont(ArialPixels(23));
    box->setMaxVisibleItems(12);
    // Completion is the window's own, keyed on typed characters only.
    box->setCompleter(nullptr);
    LimitTyping(box, maxLength);
    SetColor(box, QPalette::Base, InputColor());
    // The line edit is a widget of its own, so it is handed the box's palette explicitly.
    box->lineEdit()->setPalette(box->palette());
    // A key event goes to the widget that has the focus, box or line edit, so both need the
    // filter.
    box->installEventFilter(keys);
    box->lineEdit()->installEventFilter(keys);
    return box;
}

TCharLed *MakeLengthDigit(QWidget *parent, int left)
{
    auto *digit = new TCharLed(parent);
    // Digits are 20 wide, so a pair placed 20 apart, as at 337 and 357, stands edge to edge.
    digit->setGeometry(left, 116, 20, 40);
    digit->setValue(QLatin1Char('0'));
    return digit;
}

QTableView *MakeResultGrid(QWidget *parent, QAbstractItemModel *model)
{
    auto *grid = new QTableView(parent);
    grid->setGeometry(56, 200, 689, 209);
    grid->setFont(ArialPixels(23));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    grid->setCornerButtonEnabled(false);
    grid->setAlternatingRowColors(false);
    SetColor(grid, QPalette::Base, InputColor());
    // A million rows stay cheap only with fixed row heights.
    QHeaderView *rows = grid->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // The height is computed once from the font set above, plus 4 pixels, so setFont has to come
    // first.
    rows->setDefaultSectionSize(QFontMetrics(grid->font()).height() + 4);
    rows->hide();
    QHeaderView *titles = grid->horizontalHeader();
    titles->setFont(ArialPixels(15, true));
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: rgb(192, 220, 192);"
                                         " color: black; border: 1px solid gray; padding: 2px; }"));
    grid->setModel(model);
    // Works only after setModel: before it the header has no section 0 to resize.
    titles->resizeSection(0, 220);
    new CellTips(grid);
    titles->setStretchLastSection(true);
    return grid;
}

TDFWImageButton *MakeButton(QWidget *parent, const QString &faces, const QString &hint, int left)
{
    auto *b = new TDFWImageButton(parent);
    // At 138 wide, a button at 45 ends at 183, which leaves 5 pixels before the next one at 188.
    b->setGeometry(left, 424, 138, 58);
    b->loadFaces(faces);
    b->setHint(hint);
    return b;
}

QLabel *MakeFoundLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setGeometry(560, 496, 200, 40);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFont(ArialPixels(16, true));
    SetColor(label, QPalette::WindowText, InputColor());
    return label;
}

QLabel *MakeModeHint(QWidget *parent)
{
    auto *hint = new QLabel(parent);
    hint->setGeometry(38, 496, 517, 40);
    hint->setFont(ArialPixels(11));
    hint->setIndent(6);
    // Without this a label does not paint its Window colour and the green below would not appear.
    hint->setAutoFillBackground(true);
    // The green of the band beneath, so the line reads as painted on it.
    SetColor(hint, QPalette::Window, QColor(24, 111, 43));
    SetColor(hint, QPalette::WindowText, InputColor());
    // Hidden explicitly, so showing the parent does not bring it up; TMainForm::ApplyModes shows
    // it once there is a text.
    hint->hide();
    return hint;
}
