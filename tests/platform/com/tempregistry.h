#pragma once
// A registry file of its own for one test: KESTROVA_REGISTRY points into a temporary folder (the file
// does not exist yet) and is restored afterwards.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TempRegistry {
public:
    TempRegistry() : path_(dir_.path() + QStringLiteral("/config/registry.ini")), old_(qgetenv("KESTROVA_REGISTRY"))
    {
        qputenv("KESTROVA_REGISTRY", path_.toLocal8Bit());
    }
    ~TempRegistry()
    {
        if (old_.isNull())
            qunsetenv("KESTROVA_REGISTRY");
        else
            qputenv("KESTROVA_REGISTRY", old_);
    }
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;

    const QString& path() const { return path_; }
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString path_;
    QByteArray old_;
};
