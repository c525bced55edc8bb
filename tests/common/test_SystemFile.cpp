/*
 * Checks the wrappers around the system's file calls against real files: descriptors and mappings
 * that own what they hold, and functions that work on a name. Each fixture test works in its own
 * temporary folder, sets up files, links or pipes there, and then looks at the result by a second
 * route, such as reading the file back or asking the system about the descriptor. Failures are
 * expected as ESystemError with the system's error number, which ErrorOf turns into a plain value
 * to compare. Some calls answer with an empty optional, an invalid descriptor or false instead,
 * and the tests fix which does what.
 */
#include "common/SystemFile.h"

#include "support/FileTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FileTest::Read;
using FileTest::Write;
using SystemFile::Descriptor;
using SystemFile::Mapping;

// Asks for the descriptor's flags, which changes nothing and fails when the number is not open.
// The system hands out closed numbers again, so the answer is about the old owner only until
// something else is opened.
bool IsOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

// The error number the call threw, 0 when it threw nothing; a failure of another kind fails.
int ErrorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const ESystemError &e) {
        // Every refusal tested through this helper thereby also has its message checked against
        // its number.
        EXPECT_EQ(e.message(), SystemFile::Reason(e.error()));
        return e.error();
    }
    return 0;
}

// The test framework builds a new fixture for each test, so no test sees another's files, and the
// folder goes with its contents when the fixture is destroyed.
class SystemFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    // A fatal failure here keeps the test body from running, so no test works on paths in a folder
    // that was not made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
};

} // namespace

TEST(SystemFileReason, IsTheSystemsMessage)
{
    EXPECT_EQ(SystemFile::Reason(ENOENT), QString::fromLocal8Bit(std::strerror(ENOENT)));
    const ESystemError error(EACCES);
    EXPECT_EQ(error.error(), EACCES);
    EXPECT_EQ(error.message(), QString::fromLocal8Bit(std::strerror(EACCES)));
}

TEST(SystemFilePageSize, IsAPowerOfTwo)
{
    const size_t page = SystemFile::PageSize();
    EXPECT_GE(page, 4096u);
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0, whereas 6144 & 6143
    // leaves 4096.
    EXPECT_EQ(page & (page - 1), 0u);
}

// What each kind of name gives, links followed and not.
TEST_F(SystemFileTest, StatusOfEachKindOfName)
{
    Write(path("plain"), "12345");
    // Sets the permissions outright, so that the 0640 expected below does not depend on the umask
    // of whoever runs the tests.
    ASSERT_EQ(::chmod(QFile::encodeName(path("plain")).constData(), 0640), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    ASSERT_TRUE(QFile::link(path("plain"), path("link")));
    ASSERT_TRUE(QFile::link(path("gone"), path("dangling")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);

    // The first two flags are for StatusOf, which follows links: whether it finds something and
    // whether that is a regular file. The last two say the same for LinkStatusOf, which looks at
    // the name itself. A dangling link therefore exists only for the second.
    const struct {
        const char *name;
        bool followed, regular, itself, itselfRegular;
    } cases[] = {
        {"plain", true, true, true, true},  {"folder", true, false, true, false},
        {"link", true, true, true, false},  {"dangling", false, false, true, false},
        {"pipe", true, false, true, false}, {"missing", false, false, false, false},
    };
    for (const auto &c : cases) {
        const std::optional<SystemFile::Status> followed = SystemFile::StatusOf(path(c.name));
        const std::optional<SystemFile::Status> itself = SystemFile::LinkStatusOf(path(c.name));
        // Stops the test on a wrong answer, which also makes it certain that the statuses read
        // without a check after the loop are there.
        ASSERT_EQ(followed.has_value(), c.followed) << c.name;
        ASSERT_EQ(itself.has_value(), c.itself) << c.name;
        if (followed) {
            EXPECT_EQ(followed->regular, c.regular) << c.name;
        }
        if (itself) {
            EXPECT_EQ(itself->regular, c.itselfRegular) << c.name;
        }
    }
    const SystemFile::Status plain = *SystemFile::StatusOf(path("plain"));
    EXPECT_EQ(plain.size, 5);
    EXPECT_EQ(plain.permissions, 0640);
    EXPECT_EQ(plain.links, 1);
    EXPECT_GT(plain.modified, 0);
    // Followed through the link, the whole status must equal that of the target, not just its
    // size.
    EXPECT_EQ(*SystemFile::StatusOf(path("link")), plain);
    EXPECT_FALSE(SystemFile::StatusOf(QString()).has_value());
}

TEST_F(SystemFileTest, OpenToReadReadsAndNeverWaitsOnAPipe)
{
    Write(path("plain"), "bytes");
    Descriptor file = Descriptor::OpenToRead(path("plain"));
    ASSERT_TRUE(file.valid());
    // Zeroed and longer than the five bytes read, so the text is terminated for the comparison
    // below.
    char got[8] = {};
    EXPECT_EQ(::read(file.get(), got, sizeof got), 5);
    EXPECT_STREQ(got, "bytes");
    EXPECT_EQ(file.status().size, 5);
    EXPECT_EQ(::write(file.get(), "x", 1), -1); // opened to read only
    EXPECT_EQ(Read(path("plain")), "bytes");

    // No writer will ever come: an opening that waited would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    // Opening a pipe to read normally waits for a writer. Here it must return at once with a valid
    // descriptor, so a caller who wants a plain file has to look at the status.
    const Descriptor pipe = Descriptor::OpenToRead(path("pipe"));
    EXPECT_TRUE(pipe.valid());
    EXPECT_FALSE(pipe.status().regular);
}

// Each way of opening refuses what it must, with the system's reason, and touches nothing.
TEST_F(SystemFileTest, OpeningsRefuseWithTheSystemsReason)
{
    Write(path("plain"), "old");
    Write(path("target"), "target's bytes");
    ASSERT_TRUE(QFile::link(path("target"), path("link")));
    ASSERT_TRUE(QFile::link(path("nowhere"), path("dangling")));
    // Rewriting refuses a link as the last part of the name with ELOOP, and creating refuses any
    // name already taken, even by a link that leads nowhere.
    const struct {
        const char *what;
        std::function<Descriptor()> open;
        int error;
    } cases[] = {
        {"read a missing file", [&] { return Descriptor::OpenToRead(path("missing")); }, ENOENT},
        {"rewrite a missing file", [&] { return Descriptor::OpenToRewrite(path("missing")); }, ENOENT},
        {"rewrite through a link", [&] { return Descriptor::OpenToRewrite(path("link")); }, ELOOP},
        {"create over a file", [&] { return Descriptor::CreateNew(path("plain")); }, EEXIST},
        {"create over a link", [&] { return Descriptor::CreateNew(path("link")); }, EEXIST},
        {"create over a link to nothing", [&] { return Descriptor::CreateNew(path("dangling")); }, EEXIST},
        {"create in a missing folder", [&] { return Descriptor::CreateNew(path("no/file")); }, ENOENT},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ErrorOf([&] { c.open(); }), c.error) << c.what;
    // Read after all the attempts, so a call that reports the right error but has already emptied
    // or created something is caught too.
    EXPECT_EQ(Read(path("plain")), "old");
    EXPECT_EQ(Read(path("target")), "target's bytes");
    EXPECT_FALSE(QFile::exists(path("nowhere")));
}

TEST_F(SystemFileTest, OpenToRewriteEmptiesTheFile)
{
    // The old content is longer than the new on purpose: without emptying, the file would read
    // "newong old content".
    Write(path("plain"), "a long old content");
    {
        // The inner block closes the descriptor before the file is read back.
        const Descriptor file = Descriptor::OpenToRewrite(path("plain"));
        EXPECT_EQ(file.status().size, 0);
        ASSERT_EQ(::write(file.get(), "new", 3), 3);
        file.sync();
    }
    EXPECT_EQ(Read(path("plain")), "new");
}

TEST_F(SystemFileTest, CreateNewTakesTheUmaskAndThePermissionsItIsGiven)
{
    // The umask belongs to the whole process, so it is put back right after the file is made and
    // before any check. With 022 in force, group and others get no write permission, which leaves
    // 0644.
    const mode_t was = ::umask(022);
    const Descriptor file = Descriptor::CreateNew(path("new"));
    ::umask(was);
    EXPECT_EQ(file.status().permissions, 0644);
    file.setPermissions(0600);
    // Asks by name, which shows that the change reached the file and not just the descriptor's
    // view of it.
    EXPECT_EQ(SystemFile::StatusOf(path("new"))->permissions, 0600);
}

TEST_F(SystemFileTest, AnUnnamedFileAppearsOnlyOnceNamed)
{
    const Descriptor file = Descriptor::CreateUnnamed(dir.path());
    // Not every file system can make a file without a name. That shows as an invalid descriptor
    // and not as an exception, so the test is skipped.
    if (!file.valid())
        GTEST_SKIP() << "the system makes no file without a name here";
    ASSERT_EQ(::write(file.get(), "whole", 5), 5);
    file.sync();
    // Hidden and system entries are included, so a temporary file under a dotted name would be
    // found as well.
    EXPECT_TRUE(
        QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    Write(path("taken"), "someone's");
    // Naming never replaces a file that is there. The refusal leaves the descriptor usable, and
    // the next name works with the same bytes.
    EXPECT_EQ(ErrorOf([&] { file.nameAs(path("taken")); }), EEXIST);
    EXPECT_EQ(Read(path("taken")), "someone's");
    file.nameAs(path("named"));
    EXPECT_EQ(Read(path("named")), "whole");
}

TEST_F(SystemFileTest, CreateUnnamedInAMissingFolderGivesNothing)
{
    // Unlike CreateNew, which throws ENOENT for a missing folder, this gives an invalid
    // descriptor, so the caller must ask valid().
    EXPECT_FALSE(Descriptor::CreateUnnamed(path("missing")).valid());
}

TEST_F(SystemFileTest, ACallOnAClosedDescriptorThrows)
{
    const Descriptor none;
    EXPECT_EQ(ErrorOf([&] { none.status(); }), EBADF);
    EXPECT_EQ(ErrorOf([&] { none.sync(); }), EBADF);
    EXPECT_EQ(ErrorOf([&] { none.setPermissions(0600); }), EBADF);
    // The length is not zero, so the error comes from the descriptor and not from the refusal of
    // empty mappings.
    EXPECT_EQ(ErrorOf([&] { Mapping(none, 16); }), EBADF);
}

TEST_F(SystemFileTest, TheOwnerClosesItsDescriptorOnce)
{
    Write(path("plain"), "x");
    int fd = -1;
    {
        Descriptor first = Descriptor::OpenToRead(path("plain"));
        // The bare number is kept to ask the system about it after its owners are gone.
        fd = first.get();
        Descriptor second(std::move(first));
        EXPECT_FALSE(first.valid()); // NOLINT(bugprone-use-after-move): moved from on purpose
        EXPECT_EQ(second.get(), fd);
        Descriptor third;
        // Ownership has passed from first through second to third by now, and the number stays
        // open throughout. When the block ends, only third still has something to close.
        third = std::move(second);
        EXPECT_EQ(third.get(), fd);
        EXPECT_TRUE(IsOpen(fd));
    }
    EXPECT_FALSE(IsOpen(fd));

    Descriptor closing = Descriptor::OpenToRead(path("plain"));
    fd = closing.get();
    EXPECT_EQ(closing.close(), 0);
    EXPECT_FALSE(closing.valid());
    EXPECT_FALSE(IsOpen(fd));
    // Closing again answers 0 and not an error, because the owner forgot the number the first
    // time.
    EXPECT_EQ(closing.close(), 0); // nothing left to close

    Descriptor released = Descriptor::OpenToRead(path("plain"));
    // After release the number belongs to the caller, so the test has to close it itself.
    fd = released.release();
    EXPECT_FALSE(released.valid());
    EXPECT_TRUE(IsOpen(fd));
    ::close(fd);

    // Assigning over an open descriptor closes it.
    Descriptor over = Descriptor::OpenToRead(path("plain"));
    fd = over.get();
    over = Descriptor();
    EXPECT_FALSE(IsOpen(fd));
}

TEST_F(SystemFileTest, RenameReplacesALinkNeverItsTarget)
{
    Write(path("new"), "new bytes");
    Write(path("target"), "target's bytes");
    ASSERT_TRUE(QFile::link(path("target"), path("place")));
    SystemFile::Rename(path("new"), path("place"));
    // Looks at the name itself without following links, so nothing at all may be left under the
    // old name.
    EXPECT_FALSE(SystemFile::LinkStatusOf(path("new")).has_value());
    EXPECT_TRUE(SystemFile::LinkStatusOf(path("place"))->regular);
    EXPECT_EQ(Read(path("place")), "new bytes");
    EXPECT_EQ(Read(path("target")), "target's bytes");
    // The source is gone after the first rename, so the second fails, and a failed rename must
    // leave the file at the destination alone.
    EXPECT_EQ(ErrorOf([&] { SystemFile::Rename(path("new"), path("place")); }), ENOENT);
    EXPECT_EQ(Read(path("place")), "new bytes");
}

TEST_F(SystemFileTest, RemoveTellsWhetherTheNameWent)
{
    Write(path("plain"), "x");
    ASSERT_TRUE(QFile::link(path("plain"), path("link")));
    EXPECT_TRUE(SystemFile::Remove(path("link")));
    EXPECT_TRUE(QFile::exists(path("plain"))); // the link went, not what it pointed to
    EXPECT_TRUE(SystemFile::Remove(path("plain")));
    EXPECT_FALSE(QFile::exists(path("plain")));
    // A name that is not there gives false instead of an exception.
    EXPECT_FALSE(SystemFile::Remove(path("plain")));
}

TEST_F(SystemFileTest, MayWriteFollowsThePermissions)
{
    Write(path("plain"), "x");
    EXPECT_TRUE(SystemFile::MayWrite(path("plain")));
    EXPECT_FALSE(SystemFile::MayWrite(path("missing")));
    ASSERT_EQ(::chmod(QFile::encodeName(path("plain")).constData(), 0444), 0);
    if (::geteuid() != 0) { // the superuser may write whatever the bits say
        EXPECT_FALSE(SystemFile::MayWrite(path("plain")));
    }
}

// A mapping shows the file's bytes as they are now, a write by anyone included.
TEST_F(SystemFileTest, AMappingIsSharedWithTheFile)
{
    const size_t page = SystemFile::PageSize();
    // Ten bytes more than a page make the mapping reach into a second page and end inside it. The
    // 'b' marks the first byte of that page, the one overwritten below.
    QByteArray bytes(int(page) + 10, 'a');
    bytes[int(page)] = 'b';
    Write(path("kept"), bytes);
    const Descriptor file = Descriptor::OpenToRead(path("kept"));
    Mapping mapping(file, size_t(bytes.size()));
    ASSERT_NE(mapping.data(), nullptr);
    EXPECT_EQ(mapping.size(), size_t(bytes.size()));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(mapping.data()), bytes.size()), bytes);

    QFile writer(path("kept"));
    // Opened to read and write because opening to write alone would empty the file, and touching
    // mapped pages beyond its end would stop the process.
    ASSERT_TRUE(writer.open(QIODevice::ReadWrite));
    ASSERT_TRUE(writer.seek(qint64(page)));
    ASSERT_EQ(writer.write("Z"), 1);
    // Closing flushes the buffer of QFile, so the byte has reached the file before the mapping is
    // read.
    writer.close();
    // Read through volatile so that the compiler fetches the byte from memory again instead of
    // assuming it unchanged.
    EXPECT_EQ(static_cast<const volatile uchar *>(mapping.data())[page], 'Z');

    // Moved, the mapping stays where it is and is let go of once.
    const uchar *at = mapping.data();
    // The source must end up empty, or both objects would unmap the same pages when destroyed.
    Mapping moved(std::move(mapping));
    EXPECT_EQ(mapping.data(), nullptr); // NOLINT(bugprone-use-after-move): moved from on purpose
    EXPECT_EQ(mapping.size(), 0u);
    EXPECT_EQ(moved.data(), at);
    Mapping assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.data(), at);
    // Reads through the pointer, since an equal address alone would not show that the pages are
    // still mapped.
    EXPECT_EQ(assigned.data()[0], 'a');
}

TEST_F(SystemFileTest, AnEmptyMappingIsRefused)
{
    Write(path("plain"), "x");
    const Descriptor file = Descriptor::OpenToRead(path("plain"));
    // A length of zero is refused with EINVAL, while a mapping made without arguments is simply
    // empty and throws nothing.
    EXPECT_EQ(ErrorOf([&] { Mapping(file, 0); }), EINVAL);
    const Mapping none;
    EXPECT_EQ(none.data(), nullptr);
    EXPECT_EQ(none.size(), 0u);
}

// Zero pages take the place of a mapping's pages; the file keeps its bytes.
TEST_F(SystemFileTest, ZeroPagesTakeAMappingsPlace)
{
    const size_t page = SystemFile::PageSize();
    const QByteArray bytes(int(2 * page), 'k');
    Write(path("kept"), bytes);
    const Descriptor file = Descriptor::OpenToRead(path("kept"));
    const Mapping mapping(file, size_t(bytes.size()));
    ASSERT_TRUE(SystemFile::PutZeroPages(mapping.data(), mapping.size()));
    // The first and last byte of both pages: with pages of 4096 bytes, 0, 4095, 4096 and 8191.
    for (size_t at : {size_t(0), page - 1, page, 2 * page - 1})
        EXPECT_EQ(static_cast<const volatile uchar *>(mapping.data())[at], 0) << at;
    EXPECT_EQ(Read(path("kept")), bytes);
    // Not on a page boundary: refused.
    EXPECT_FALSE(SystemFile::PutZeroPages(mapping.data() + 1, page));
}
