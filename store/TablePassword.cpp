/*
 * Keeps a table's password as a salt, a PBKDF2-SHA256 hash and an iteration count in kw_meta. A
 * new password goes through Make and then store; a check goes through Read and then acceptsAny,
 * which repeats the derivation with the salt and count read from the file. The hash alone decides
 * whether a password is set.
 */
#include "store/TablePassword.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

// Used for new passwords only: the count is stored beside each hash, so changing this leaves older
// tables checkable.
constexpr int PasswordIterations = 100000;

QByteArray Pbkdf2(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray pw = password.toUtf8();
    QByteArray out(32, '\0');
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char *>(out.data())) != 1)
        throw EDatabaseError(QStringLiteral("Password hashing failed"));
    return out;
}

} // namespace

TablePassword TablePassword::Read(Sql::Connection &db)
{
    // Rows that are absent leave the defaults, so a table without pw_hash reads as having no
    // password.
    TablePassword pw;
    Sql::Statement q(db, QStringLiteral("SELECT key, value FROM kw_meta WHERE key LIKE 'pw_%'"));
    while (q.step()) {
        const QByteArray key = q.text(0).toUtf8();
        const QByteArray value = q.blob(1);
        if (key == "pw_salt")
            pw.salt_ = value;
        else if (key == "pw_hash")
            pw.hash_ = value;
        else if (key == "pw_iter")
            pw.iterations_ = int(q.integer(1));
    }
    return pw;
}

TablePassword TablePassword::Make(const QString &password, const QString &path)
{
    TablePassword pw;
    pw.salt_ = QByteArray(16, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(pw.salt_.data()), int(pw.salt_.size())) != 1)
        throw EDatabaseError(QStringLiteral("Cannot protect table: %1").arg(path));
    pw.iterations_ = PasswordIterations;
    pw.hash_ = Pbkdf2(password, pw.salt_, pw.iterations_);
    return pw;
}

bool TablePassword::acceptsAny(const QStringList &passwords) const
{
    // Without a hash every list is accepted, even an empty one.
    if (!isSet())
        return true;
    for (const QString &p : passwords) {
        const QByteArray h = Pbkdf2(p, salt_, iterations_);
        // The sizes must match first, since CRYPTO_memcmp reads the same number of bytes from both
        // sides; its time does not depend on where they differ.
        if (h.size() == hash_.size() &&
            CRYPTO_memcmp(h.constData(), hash_.constData(), size_t(h.size())) == 0)
            return true;
    }
    return false;
}

void TablePassword::store(Sql::Connection &db) const
{
    Sql::Statement put(db, QStringLiteral("INSERT OR REPLACE INTO kw_meta (key, value) VALUES (?, ?)"));
    put.bindText(1, u"pw_salt");
    put.bindBlob(2, salt_);
    put.step();
    // SQLite refuses new bindings on a stepped statement until it is reset.
    put.reset();
    put.bindText(1, u"pw_hash");
    put.bindBlob(2, hash_);
    put.step();
    put.reset();
    put.bindText(1, u"pw_iter");
    put.bindInt(2, iterations_);
    put.step();
}
