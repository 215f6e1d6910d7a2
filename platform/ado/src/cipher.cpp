// Keeping the cost of opening an encrypted file off the engine's calls, which open a connection each.
//
// The database library turns a password into the file's key with PBKDF2-HMAC-SHA1 over the 16-byte salt
// at the start of the file (64000 rounds, 32-byte key). That is slow on purpose, so the layer derives the
// key itself with the same parameters, once per process for each password and salt, keeps it in memory,
// and opens the file with the raw key ("x'<hex>'"), which the library takes as the derived key of the
// file's own salt. Nothing of this is written anywhere.
//
// Opening the file is not free either (the library sets up its cipher context and reads and checks the
// first page), so a closed connection's handle waits idle for the next open of the same file with the
// same password, as long as the file is the very one it was opened on and nobody changed it meanwhile.
// An idle handle holds no lock and no transaction: the file alone holds the whole database.
#include "internal.h"

#include <QCryptographicHash>
#include <atomic>
#include <deque>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace ado::detail {

namespace {
constexpr int kKdfIterations = 64000;
constexpr int kKeyBytes = 32;

struct KeyCache {
    std::mutex mutex;
    QHash<QByteArray, QByteArray> keys;  // salt + SHA-256 of the password -> raw-key text
    std::atomic<bool> enabled{true};
    std::atomic<int> derivations{0};
};

// Both the cache and the idle handles live to the end of the process and are never destroyed, so that a
// connection closed during the program's own shut-down still finds them. (Idle handles hold no
// transaction and no lock; the system closes their files at exit.)
KeyCache& Cache()
{
    static auto* cache = new KeyCache;
    return *cache;
}

QByteArray CacheId(const QByteArray& password, const QByteArray& salt)
{
    return salt + Secret(password);
}

QByteArray Derive(const QByteArray& password, const QByteArray& salt)
{
    unsigned char key[kKeyBytes];
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                                     kKdfIterations, EVP_sha1(), kKeyBytes, key);
    QByteArray text;
    if (ok == 1) {
        text = "x'" + QByteArray(reinterpret_cast<const char*>(key), kKeyBytes).toHex() + "'";
    }
    OPENSSL_cleanse(key, sizeof key);
    ++Cache().derivations;
    return text;
}
}  // namespace

bool KeyCacheEnabled()
{
    return Cache().enabled;
}

QByteArray RawKey(const QByteArray& password, const QByteArray& salt, bool* derived)
{
    KeyCache& cache = Cache();
    const QByteArray id = CacheId(password, salt);
    if (cache.enabled) {
        std::lock_guard<std::mutex> lock(cache.mutex);
        auto it = cache.keys.constFind(id);
        if (it != cache.keys.constEnd()) {
            if (derived)
                *derived = false;
            return it.value();
        }
    }
    if (derived)
        *derived = true;
    return Derive(password, salt);
}

void RememberKey(const QByteArray& password, const QByteArray& salt, const QByteArray& rawKey)
{
    KeyCache& cache = Cache();
    if (!cache.enabled || rawKey.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.keys.insert(CacheId(password, salt), rawKey);
}

namespace {
struct IdleHandle {
    QByteArray path;
    QByteArray secret;
    FileIdentity identity;
    sqlite3* db = nullptr;
};

class IdlePool {
public:
    sqlite3* Take(const QByteArray& path, const QByteArray& secret, const FileIdentity& now)
    {
        sqlite3* stale = nullptr;
        sqlite3* found = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto it = idle_.begin(); it != idle_.end(); ++it) {
                if (it->path != path || it->secret != secret)
                    continue;
                (it->identity == now ? found : stale) = it->db;
                idle_.erase(it);
                break;
            }
        }
        if (stale)
            sqlite3_close_v2(stale);
        return found;
    }

    void Give(const QByteArray& path, const QByteArray& secret, sqlite3* db)
    {
        IdleHandle handle{path, secret, {}, db};
        bool folder = false;
        if (!Cache().enabled || !Identify(path, &handle.identity, &folder) || folder) {
            sqlite3_close_v2(db);
            return;
        }
        sqlite3* evicted = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            idle_.push_front(std::move(handle));
            if (idle_.size() > kMaxIdle) {
                evicted = idle_.back().db;
                idle_.pop_back();
            }
        }
        if (evicted)
            sqlite3_close_v2(evicted);
    }

    void Drain()
    {
        std::deque<IdleHandle> all;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            all.swap(idle_);
        }
        for (const IdleHandle& handle : all)
            sqlite3_close_v2(handle.db);
    }

private:
    static constexpr size_t kMaxIdle = 4;
    std::mutex mutex_;
    std::deque<IdleHandle> idle_;
};

IdlePool& Pool()
{
    static auto* pool = new IdlePool;
    return *pool;
}
}  // namespace

bool Identify(const QByteArray& path, FileIdentity* identity, bool* isFolder)
{
    struct stat st { };
    if (::stat(path.constData(), &st) != 0)
        return false;
    identity->device = quint64(st.st_dev);
    identity->inode = quint64(st.st_ino);
    identity->size = quint64(st.st_size);
    identity->modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    identity->changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    identity->mode = quint32(st.st_mode);
    identity->owner = quint32(st.st_uid);
    *isFolder = S_ISDIR(st.st_mode);
    return true;
}

QByteArray Secret(const QByteArray& password)
{
    return QCryptographicHash::hash(password, QCryptographicHash::Sha256);
}

sqlite3* TakeIdle(const QByteArray& path, const QByteArray& secret, const FileIdentity& now)
{
    return Cache().enabled ? Pool().Take(path, secret, now) : nullptr;
}

void GiveIdle(const QByteArray& path, const QByteArray& secret, sqlite3* db)
{
    Pool().Give(path, secret, db);
}

}  // namespace ado::detail

namespace ado::keycache {

int Derivations()
{
    return detail::Cache().derivations;
}

void Clear()
{
    auto& cache = detail::Cache();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        cache.keys.clear();
    }
    detail::Pool().Drain();
}

void SetEnabled(bool enabled)
{
    detail::Cache().enabled = enabled;
    if (!enabled)
        Clear();
}

}  // namespace ado::keycache
