/*
 * Carries an import through two phases and keeps its progress window current in both. First
 * ReadInputs works on a second thread while a local event loop serves the windows; then AddInputs
 * works on the calling thread and handles events from its progress callback. Both phases report
 * into one WhereItStands, which the same function paints from, and both are given the same cancel_
 * flag. Between them the user may be asked about unreadable lines, before anything has been handed
 * to AddInputs. The Running guard puts the object back in its idle state however the import ends.
 */
#include "search/InputsImportRun.h"

#include "common/Errors.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <future>
#include <mutex>

namespace {

// Between two looks at where the import stands.
constexpr int lookEveryMs = 30;

// Just 1 takes the singular, so 0 gives "Added 0 records." Only %1 is filled in here; a %2 in the
// text is left for the caller.
QString Counted(qint64 n, const QString &one, const QString &many)
{
    return (n == 1 ? one : many).arg(n);
}

// Whether the records of the lines that could be read go in; the lines that could not are named by
// the first of them.
bool AskToImportTheRest(QWidget *owner, const QString &caption, qint64 count, const QString &first)
{
    QMessageBox box(QMessageBox::Question, caption,
                    Counted(count, QStringLiteral("%1 line could not be read; the first: %2"),
                            QStringLiteral("%1 lines could not be read; the first: %2"))
                        .arg(first),
                    QMessageBox::NoButton, owner);
    QPushButton *rest = box.addButton(QStringLiteral("Import the rest"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Import nothing"), QMessageBox::RejectRole);
    box.exec();
    // Closing the box in some other way is not a click on this button, so it counts as importing
    // nothing.
    return box.clickedButton() == rest;
}

// Also serves as a mark: while the label differs from this text, the progress window has not yet
// been switched to the adding phase.
const QString AddingText = QStringLiteral("Adding the records…");

// Where the import stands, told by its thread and read by the window's.
class WhereItStands {
public:
    struct Seen {
        InputsImportStep step = InputsImportStep::Reading;
        QString input;
        qint64 done = 0;
        qint64 total = 0;
    };
    void set(InputsImportStep step, const QString &input, qint64 done, qint64 total)
    {
        // The four values change under one lock, so a reader cannot pair one input's name with
        // another's counts.
        const std::lock_guard lock(mutex_);
        seen_ = {step, input, done, total};
    }
    Seen get() const
    {
        const std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    mutable std::mutex mutex_;
    Seen seen_;
};

// Runs work that touches no table on a thread of its own while the windows go on being painted and answered,
// and shows where it stands every little while; its result, or the exception it threw.
template <class Result>
Result OffTheWindow(const std::function<Result()> &work, const std::function<void()> &show)
{
    // The async policy is needed: a deferred task would never become ready for the timer below,
    // and would run on this thread in get().
    std::future<Result> result = std::async(std::launch::async, work);
    QEventLoop loop;
    QTimer look;
    look.setInterval(lookEveryMs);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        show();
        if (result.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            loop.quit();
    });
    look.start();
    loop.exec();
    // Rethrows on this thread what the work threw. Should the loop end early, get() still waits
    // for the work, so what the caller lent it by reference outlives its use.
    return result.get();
}

} // namespace

TInputsImportRun::TInputsImportRun(QWidget *owner, QString caption)
    : owner_(owner), caption_(std::move(caption))
{
}

TInputsImportRun::~TInputsImportRun() = default;

QProgressDialog *TInputsImportRun::progressWindow() const
{
    return running_ ? progress_.get() : nullptr;
}

QString TInputsImportRun::Summary(const InputsImportReport &r)
{
    // The first line is there even for 0 records; the others appear only when they have something
    // to tell. With 1 added and 2 duplicates the text is "Added 1 record." and "Left out 2 records
    // already in the table."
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

QStringList TInputsImportRun::ChooseInputs(QWidget *owner, const QString &caption)
{
    QFileDialog dialog(owner, caption);
    // Our own dialog: a desktop's may offer no place for the folder button.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(
        {QStringLiteral("Word lists and puzzles (*.txt *.tsv *.csv *.dict *.puz *.xd *.ipuz *.jpz)"),
         QStringLiteral("Word lists (*.txt *.tsv *.csv *.dict)"),
         QStringLiteral("Puzzles (*.puz *.xd *.ipuz *.jpz)"), QStringLiteral("All files (*)")});
    bool folder = false;
    // The button box can be found because the dialog is built from Qt's own widgets.
    if (auto *buttons = dialog.findChild<QDialogButtonBox *>()) {
        QPushButton *choose = buttons->addButton(QStringLiteral("A folder…"), QDialogButtonBox::ActionRole);
        choose->setToolTip(
            QStringLiteral("Import a whole folder: WordNet's, or one of word lists and puzzles"));
        // Rejecting closes the file dialog without a file selection; the flag tells this apart
        // from a plain Cancel.
        QObject::connect(choose, &QPushButton::clicked, &dialog, [&] {
            folder = true;
            dialog.reject();
        });
    }
    if (dialog.exec() == QDialog::Accepted)
        return dialog.selectedFiles();
    if (!folder)
        return {};
    // Starts in the folder the user had reached in the file dialog.
    const QString dir = QFileDialog::getExistingDirectory(owner, caption, dialog.directory().path());
    return dir.isEmpty() ? QStringList() : QStringList{dir};
}

std::optional<InputsImportReport> TInputsImportRun::run(const QStringList &inputs, const QString &tablePath)
{
    // Events are handled during an import, so a command could come back here while the first run
    // is still on the stack.
    if (running_)
        throw EKwirdelError(QStringLiteral("An import is running already"));
    const std::vector<SystemPath> paths(inputs.begin(), inputs.end());
    // Its destructor runs on a normal return, on "Import nothing" and on an exception alike.
    // Clearing cancel_ at the start keeps a cancel left from an earlier time from stopping this
    // run.
    struct Running {
        TInputsImportRun &self;
        explicit Running(TInputsImportRun &s) : self(s)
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
    progress_->setWindowTitle(caption_);
    progress_->setWindowModality(Qt::ApplicationModal);
    progress_->setMinimumDuration(0);
    // With these on, reaching the maximum at the end of reading would reset and hide the window
    // while the adding is still to come.
    progress_->setAutoReset(false);
    progress_->setAutoClose(false);
    QObject::connect(progress_.get(), &QProgressDialog::canceled, progress_.get(), [this] { cancel(); });
    progress_->show();

    // Written by the reading thread through tell. It may live on this stack because OffTheWindow
    // returns only after that thread's work is done.
    WhereItStands where;
    const InputsImportProgress tell = [&where](InputsImportStep step, const QString &input, qint64 done,
                                               qint64 total) { where.set(step, input, done, total); };
    const auto show = [&] {
        const WhereItStands::Seen seen = where.get();
        if (seen.step == InputsImportStep::Reading) {
            progress_->setLabelText(QStringLiteral("Reading %1…").arg(seen.input));
        } else if (progress_->labelText() != AddingText) {
            progress_->setLabelText(AddingText);
            // The commit cannot be stopped part way: it is the last step.
            progress_->setCancelButton(nullptr);
        }
        // Scaled to the window's range of 1000, multiplying first since the division is in whole
        // numbers: 250 of 2000 gives 125. A total of 0 shows as no progress.
        progress_->setValue(seen.total > 0 ? int(seen.done * 1000 / seen.total) : 0);
    };
    InputsRead read =
        OffTheWindow<InputsRead>([&] { return ReadInputs(paths, ReadOptions(), tell, &cancel_); }, show);
    // Nothing has gone to the table yet, so returning here leaves it as it was.
    if (read.badLines() > 0) {
        progress_->hide();
        if (!AskToImportTheRest(owner_, caption_, read.badLines(), read.firstBadLine()))
            return std::nullopt;
        progress_->show();
    }
    // The records go in on this thread, which owns the window's table: the table objects of
    // one file share what it holds. The windows are looked after between steps.
    QElapsedTimer sinceLook;
    sinceLook.start();
    const InputsImportProgress step = [&](InputsImportStep, const QString &, qint64 done, qint64 total) {
        // Looks come at most once in 30 ms, so that painting does not slow the adding. The last
        // report passes regardless: 10 ms after a look, 500 of 2000 is skipped but 2000 of 2000 is
        // shown.
        if (sinceLook.elapsed() < lookEveryMs && done < total)
            return;
        sinceLook.restart();
        tell(InputsImportStep::Adding, QString(), done, total);
        show();
        QCoreApplication::processEvents();
    };
    step(InputsImportStep::Adding, QString(), 0, 1);
    // The records are moved out, so read must not be used after this call.
    InputsImportReport report = AddInputs(tablePath, std::move(read), step, &cancel_);
    progress_->hide();
    return report;
}
