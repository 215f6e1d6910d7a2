#pragma once
// The registry file in memory, and the locked read-change-replace cycle that every write goes through.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>

namespace com::registry::detail {

struct Value {
    QString name;  // "" is the key's default value
    QString data;
};

struct Key {
    QString path;  // the full path as first written, root name included: "HKEY_CLASSES_ROOT\CLSID\{...}"
    QList<Value> values;
};

// The keys of all root keys, by their full path in lower case. A key that has subkeys exists even when
// it has no section of its own.
class Tree {
public:
    static Tree Parse(const QByteArray& text);
    QByteArray Serialize() const;

    const Key* Find(long root, const QString& keyPath) const;
    bool Exists(long root, const QString& keyPath) const;
    // The key, made when missing; nullptr for an unknown root.
    Key* Make(long root, const QString& keyPath);
    // Removes the key and every subkey; true when it existed.
    bool Remove(long root, const QString& keyPath);

    static const Value* FindValue(const Key& key, const QString& name);
    static void SetValue(Key& key, const QString& name, const QString& data);

private:
    QMap<QString, Key> keys_;
};

// The full path of a key: the root's name and the key path with empty parts dropped; empty for an
// unknown root.
QString FullPath(long root, const QString& keyPath);

// Reads the registry file; a file that does not exist gives the registry a new one starts with.
// False when the file exists but cannot be read.
bool Load(Tree* tree);

// Under the lock file: loads the registry, lets `change` alter it and, when `change` returns true,
// replaces the file with the result. False when the lock cannot be had or the file cannot be read or
// written.
bool Update(const std::function<bool(Tree&)>& change);

}  // namespace com::registry::detail
