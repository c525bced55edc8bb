#include "search/WordsImport.h"

#include "app/WindowServices.h"
#include "common/Errors.h"
#include "store/TTableDBF.h"
#include "tools/import/InputsImport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

namespace {

const QString Caption = QStringLiteral("Import words");

// Between two looks at the windows while an import runs: Cancel is felt at once.
constexpr qint64 pumpEveryMs = 30;

QString Counted(qint64 n, const QString &one, const QString &many)
{
    return (n == 1 ? one : many).arg(n);
}

// Whether the records of the lines that could be read go in; the lines that could not are named by
// the first of them.
bool AskToImportTheRest(QWidget *owner, qint64 count, const QString &first)
{
    QMessageBox box(QMessageBox::Question, Caption,
                    Counted(count, QStringLiteral("%1 line could not be read; the first: %2"),
                            QStringLiteral("%1 lines could not be read; the first: %2"))
                        .arg(first),
                    QMessageBox::NoButton, owner);
    QPushButton *rest = box.addButton(QStringLiteral("Import the rest"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Import nothing"), QMessageBox::RejectRole);
    box.exec();
    return box.clickedButton() == rest;
}

QString Summary(const InputsImportReport &r)
{
    QStringList lines{
        Counted(r.added, QStringLiteral("Added %1 record."), QStringLiteral("Added %1 records."))};
    if (r.duplicates)
        lines << Counted(r.duplicates, QStringLiteral("Left out %1 record already in the table."),
                         QStringLiteral("Left out %1 records already in the table."));
    if (r.repeated)
        lines << Counted(r.repeated, QStringLiteral("Left out %1 record repeated in the input."),
                         QStringLiteral("Left out %1 records repeated in the input."));
    if (r.badLines)
        lines << Counted(r.badLines, QStringLiteral("Left out %1 line that could not be read."),
                         QStringLiteral("Left out %1 lines that could not be read."));
    if (!r.readyError.isEmpty())
        lines << QStringLiteral(
                     "The records are in, but the search data could not be brought up to date: %1. "
                     "The next search makes it.")
                     .arg(r.readyError);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TWordsImport::TWordsImport(QWidget *owner) : QObject(owner), owner_(owner) {}

TWordsImport::~TWordsImport() = default;

QProgressDialog *TWordsImport::progressWindow() const
{
    return running_ ? progress_.get() : nullptr;
}

QStringList TWordsImport::ChooseInputs(QWidget *owner)
{
    QFileDialog dialog(owner, Caption);
    // Our own dialog: a desktop's may offer no place for the folder button.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(
        {QStringLiteral("Word lists and puzzles (*.txt *.tsv *.csv *.dict *.puz *.xd *.ipuz *.jpz)"),
         QStringLiteral("Word lists (*.txt *.tsv *.csv *.dict)"),
         QStringLiteral("Puzzles (*.puz *.xd *.ipuz *.jpz)"), QStringLiteral("All files (*)")});
    bool folder = false;
    if (auto *buttons = dialog.findChild<QDialogButtonBox *>()) {
        QPushButton *choose = buttons->addButton(QStringLiteral("A folder…"), QDialogButtonBox::ActionRole);
        choose->setToolTip(
            QStringLiteral("Import a whole folder: WordNet's, or one of word lists and puzzles"));
        connect(choose, &QPushButton::clicked, &dialog, [&] {
            folder = true;
            dialog.reject();
        });
    }
    if (dialog.exec() == QDialog::Accepted)
        return dialog.selectedFiles();
    if (!folder)
        return {};
    const QString dir = QFileDialog::getExistingDirectory(owner, Caption, dialog.directory().path());
    return dir.isEmpty() ? QStringList() : QStringList{dir};
}

bool TWordsImport::run(TTableDBF &table)
{
    if (running_)
        return false;
    const QStringList inputs = chooseInputs ? chooseInputs() : ChooseInputs(owner_);
    if (inputs.isEmpty())
        return false;
    std::vector<SystemPath> paths(inputs.begin(), inputs.end());
    struct Running {
        TWordsImport &self;
        explicit Running(TWordsImport &s) : self(s)
        {
            self.running_ = true;
            self.cancel_ = false;
        }
        ~Running()
        {
            self.running_ = false;
            self.progress_.reset();
        }
    } running(*this);
    progress_ = std::make_unique<QProgressDialog>(QStringLiteral("Reading…"), QStringLiteral("Cancel"), 0,
                                                  1000, owner_);
    progress_->setWindowTitle(Caption);
    progress_->setWindowModality(Qt::ApplicationModal);
    progress_->setMinimumDuration(0);
    progress_->setAutoReset(false);
    progress_->setAutoClose(false);
    connect(progress_.get(), &QProgressDialog::canceled, this, &TWordsImport::cancel);
    progress_->show();
    QElapsedTimer sinceLook;
    sinceLook.start();
    const auto look = [&](InputsImportStep step, const QString &input, qint64 done, qint64 total) {
        if (sinceLook.elapsed() < pumpEveryMs && done < total)
            return;
        sinceLook.restart();
        if (step == InputsImportStep::Reading) {
            progress_->setLabelText(QStringLiteral("Reading %1…").arg(input));
        } else {
            progress_->setLabelText(QStringLiteral("Adding the records…"));
            // The commit cannot be stopped part way: it is the last step.
            progress_->setCancelButton(nullptr);
        }
        progress_->setValue(total > 0 ? int(done * 1000 / total) : 0);
        QCoreApplication::processEvents();
    };
    const auto consent = [&](qint64 count, const QString &first) {
        progress_->hide();
        const bool rest = AskToImportTheRest(owner_, count, first);
        progress_->show();
        return rest;
    };
    InputsImportReport report;
    try {
        report = ImportInputs(table.filePath(), paths, ReadOptions(), consent, look, &cancel_);
    } catch (const EAbort &) {
        return false;
    }
    if (report.declined)
        return false;
    progress_->hide();
    ShowInfo(Caption, Summary(report));
    return report.added > 0;
}
