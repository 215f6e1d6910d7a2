// kregsvr [/s] [/u] <library path>: registers an in-process server (DllRegisterServer), or unregisters
// it with /u (DllUnregisterServer). /s shows no message. Exit code 0 on success; 1 bad command line,
// 3 the library cannot be loaded or may not be (its file or folder others can change), 4 its entry point is
// missing, 5 the entry point failed.
#include "com/com.h"
#include "com/trust.h"

#include "rt/msgbox.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

enum ExitCode { kOk = 0, kBadArguments = 1, kCannotLoad = 3, kNoEntryPoint = 4, kEntryPointFailed = 5 };

struct Outcome {
    int code = kOk;
    QString message;
};

Outcome Run(const QString& library, bool unregister)
{
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const QString entryName = QString::fromLatin1(entry);
    // Loaded from the file its check examined, never again by its name: the library registers the real file it
    // was loaded from.
    const com::TrustedLibrary loaded = com::LoadTrustedLibrary(QFileInfo(library).absoluteFilePath());
    if (!loaded.refusal.isEmpty())
        return {kCannotLoad, QStringLiteral("The library \"%1\" is not loaded: %2.").arg(library, loaded.refusal)};
    void* handle = loaded.handle;
    if (!handle)
        return {kCannotLoad,
                QStringLiteral("The library \"%1\" could not be loaded.\n\n%2").arg(library, loaded.error)};
    auto function = reinterpret_cast<com::DllRegisterServerFn>(dlsym(handle, entry));
    if (!function)
        return {kNoEntryPoint, QStringLiteral("The library \"%1\" was loaded, but the entry point %2 was not found.")
                                   .arg(library, entryName)};
    const long hr = function();
    if (com::Failed(hr))
        return {kEntryPointFailed,
                QStringLiteral("The library \"%1\" was loaded, but the call to %2 failed with error code 0x%3.")
                    .arg(library, entryName)
                    .arg(static_cast<unsigned long>(hr) & 0xFFFFFFFFUL, 8, 16, QLatin1Char('0'))};
    return {kOk, QStringLiteral("%1 in %2 succeeded.").arg(entryName, library)};
}

}  // namespace

int main(int argc, char** argv)
{
    bool silent = false;
    bool unregister = false;
    QStringList libraries;
    bool badOption = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QFile::decodeName(argv[i]);
        if (arg.size() == 2 && (arg.startsWith(QLatin1Char('/')) || arg.startsWith(QLatin1Char('-')))) {
            const QChar option = arg.at(1).toLower();
            if (option == QLatin1Char('s'))
                silent = true;
            else if (option == QLatin1Char('u'))
                unregister = true;
            else
                badOption = true;
        } else {
            libraries.append(arg);
        }
    }

    Outcome outcome;
    if (badOption || libraries.size() != 1)
        outcome = {kBadArguments, QStringLiteral("Usage: kregsvr [/s] [/u] <library path>\n\n"
                                                 "/s  silent: shows no message\n"
                                                 "/u  unregisters the library")};
    else
        outcome = Run(libraries.front(), unregister);

    if (!silent) {
        QApplication app(argc, argv);
        rt::MsgBox(outcome.message, rt::Buttons::OK, outcome.code == kOk ? rt::Icon::Information : rt::Icon::Critical,
                   rt::DefaultButton::First, QStringLiteral("kregsvr"));
    }
    return outcome.code;
}
