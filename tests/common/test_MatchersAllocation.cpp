/*
 * Checks that testing a value against matchers that are already built, or computing its signature
 * or key, takes no heap memory. A process-wide counter goes up with each allocation request,
 * through hooks when AddressSanitizer is on and through replaced allocation functions otherwise.
 * The tests build their values and matchers first, run only the calls in question inside
 * AllocationsDuring, and check the results afterwards, so that setup and assertions stay out of
 * the count.
 */
#include "common/ExtendedAnagram.h"
#include "common/ExtendedClue.h"
#include "common/ExtendedPattern.h"
#include "common/Matchers.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <gtest/gtest.h>

// Counts every heap allocation of this program, so a test can show that a call allocates nothing.
namespace {
// Atomic because allocations may come from several threads. It is constant-initialized, so it is
// ready even for allocations made while other static objects are being constructed.
std::atomic<long> allocations{0};
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines a macro for the sanitizer, while Clang answers through __has_feature. That query
// sits in a nested #if because a preprocessor without __has_feature could not parse it.
#define KW_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KW_ASAN 1
#endif
#endif

#ifdef KW_ASAN
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void *, size_t),
                                                         void (*)(const volatile void *));
namespace {
void OnMalloc(const volatile void *, size_t)
{
    // Relaxed order is enough: only the number matters, and no other data is handed over through
    // it.
    allocations.fetch_add(1, std::memory_order_relaxed);
}
void OnFree(const volatile void *) {}
// The result is kept so that each test can assert it. With no hook in place the counter would
// stand still and "no allocations" would pass without proof.
const bool hooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
} // namespace
#else
extern "C" {
// glibc's own entry points do the real work, since calling malloc from the replacement would
// recurse without end.
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void __libc_free(void *);
void *malloc(size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void *calloc(size_t n, size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}
void *realloc(void *p, size_t size)
{
    // Counted even if the block grows in place, so enlarging a buffer shows up too.
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
// Replaced along with the others to keep the set consistent. Releases are not subtracted, so
// memory taken and given back within one measured call still counts.
void free(void *p)
{
    __libc_free(p);
}
}
namespace {
const bool hooked = true;
}
#endif

namespace {

// Works by difference, so earlier allocations don't matter, but those of another thread during f
// would be included.
template <typename F> long AllocationsDuring(F &&f)
{
    const long before = allocations.load();
    f();
    return allocations.load() - before;
}

} // namespace

// The control for the other tests: 1000 characters need a heap buffer, so a count of zero here
// means that the counter is not working.
TEST(MatchersAllocation, TheCounterSeesAnAllocation)
{
    ASSERT_TRUE(hooked);
    QString grown;
    EXPECT_GT(AllocationsDuring([&] { grown = QString(1000, QLatin1Char('x')); }), 0);
}

TEST(MatchersAllocation, TestingAValueAllocatesNothing)
{
    ASSERT_TRUE(hooked);
    const QString values[] = {
        QStringLiteral("A big wild cat, with (long) whiskers and a taste for fresh fish!"),
        QStringLiteral("  Scary \tcat\u0001 -- żółw CAFÉ $5 "),
        QString(300, QLatin1Char('w')) + QStringLiteral(" cat"),
        QString(),
        QStringLiteral("CATS"),
        QStringLiteral("cat ").repeated(100)};
    const ClueMatcher clues[] = {ClueMatcher(u"big cat", true), ClueMatcher(u"+ca wh", true),
                                 ClueMatcher(u"at fish", false), ClueMatcher(u"+", true),
                                 ClueMatcher(QString(300, QLatin1Char('w')), true)};
    const PatternMatcher patterns[] = {PatternMatcher(u"C*T "), PatternMatcher(u"c*ts"),
                                       PatternMatcher(QString(300, QLatin1Char('*')))};
    // Below, the call stands to the left of "|| any". The other way round, the first hit would
    // short-circuit the later calls and they would go unmeasured.
    bool any = false;
    const long count = AllocationsDuring([&] {
        for (const QString &value : values) {
            for (const ClueMatcher &clue : clues)
                any = clue.matches(value) || any;
            for (const PatternMatcher &pattern : patterns)
                any = pattern.matches(value) || any;
            any = ClueSignature(value) != 0 || any;
        }
    });
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(any);
}

TEST(MatchersAllocation, AnagramTestAndKeyAllocateNothing)
{
    ASSERT_TRUE(hooked);
    const QString values[] = {QStringLiteral("STEAL"), QStringLiteral("ice-age"), QStringLiteral("żółw ÉTÉ"),
                              QString(300, QLatin1Char('a')), QString()};
    const AnagramMatcher anagrams[] = {AnagramMatcher(u"TEALS"), AnagramMatcher(u"**E-AGE"),
                                       AnagramMatcher(u"WŁÓŻ ***"),
                                       AnagramMatcher(QString(255, QLatin1Char('A')))};
    int matched = 0;
    quint64 keys = 0;
    const long count = AllocationsDuring([&] {
        for (const QString &value : values) {
            for (const AnagramMatcher &anagram : anagrams)
                matched += anagram.matches(value) ? 1 : 0;
            keys |= AnagramKey(value);
        }
    });
    EXPECT_EQ(count, 0);
    EXPECT_EQ(matched, 3); // STEAL, ice-age and "żółw ÉTÉ"
    EXPECT_NE(keys, 0u);
}

TEST(MatchersAllocation, ExtendedMatchersAllocateNothing)
{
    ASSERT_TRUE(hooked);
    const QString values[] = {QStringLiteral("STEAL"),
                              QStringLiteral("ice-cream"),
                              QStringLiteral("Straße ÉTÉ"),
                              QStringLiteral("A big cat and a café au lait"),
                              QString(40, QLatin1Char('a')),
                              QString(300, QLatin1Char('w')) + QStringLiteral(" cat"),
                              QStringLiteral("cat ").repeated(100),
                              QString()};
    std::vector<ExtendedPatternMatcher> patterns;
    std::vector<ExtendedAnagramMatcher> anagrams;
    std::vector<ExtendedClueMatcher> clues;
    for (const bool fold : {false, true}) {
        patterns.emplace_back(u"%1%1%[AE]%", fold);
        patterns.emplace_back(u"ICE%", fold);
        patterns.emplace_back(u"@#@#@", fold);
        anagrams.emplace_back(u"TEAL(S)", fold);
        anagrams.emplace_back(u"[AE]@#%", fold);
        anagrams.emplace_back(u"ETE**[^X]@", fold);
        clues.emplace_back(u"CAT -DOG", fold);
        clues.emplace_back(u"\"BIG CAT\" CAFE|TEA", fold);
        clues.emplace_back(u"+CA -+W", fold);
    }
    int matched = 0;
    // The first letters looked up build their table once.
    matched += patterns.front().matches(values[0]) ? 1 : 0;
    const long count = AllocationsDuring([&] {
        for (const QString &value : values) {
            // A word of more than 256 letters may take the heap; a record's word has 40 characters.
            for (const auto &m : patterns)
                matched += value.size() <= 256 && m.matches(value) ? 1 : 0;
            for (const auto &m : anagrams)
                matched += value.size() <= 256 && m.matches(value) ? 1 : 0;
            // The values of 304 and 400 characters reach only these matchers, as the size test
            // above skips them for patterns and anagrams.
            for (const auto &m : clues)
                matched += m.matches(value) ? 1 : 0;
        }
    });
    EXPECT_EQ(count, 0);
    EXPECT_GT(matched, 5);
}
