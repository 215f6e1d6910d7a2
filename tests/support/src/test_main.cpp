// One main for every test executable: a QApplication on the offscreen platform (unless a real display
// is asked for with KESTROVA_REAL_DISPLAY=1), or a QCoreApplication where the tests link no widgets
// (KESTROVA_TEST_CORE_ONLY), United States formats by default, then GoogleTest.
#ifdef KESTROVA_TEST_CORE_ONLY
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif
#include <QDir>
#include <QFile>
#include <unistd.h>
#include <QLocale>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            listing = true;
    if (qEnvironmentVariableIsEmpty("KESTROVA_REAL_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = QDir::tempPath().toLocal8Bit() + "/kestrova-runtime-" + QByteArray::number(getuid());
        QDir().mkpath(QString::fromLocal8Bit(runtime));
        QFile::setPermissions(QString::fromLocal8Bit(runtime),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
    if (qEnvironmentVariableIsEmpty("KESTROVA_PROGRAM_DIR"))
        qputenv("KESTROVA_PROGRAM_DIR", KESTROVA_BUILT_PROGRAM_DIR);
    if (qEnvironmentVariableIsEmpty("KESTROVA_SOURCE_DIR"))
        qputenv("KESTROVA_SOURCE_DIR", KESTROVA_SOURCE_DIR_DEFAULT);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<TestApplication> app;
    if (!listing)
        app = std::make_unique<TestApplication>(argc, argv);
    return RUN_ALL_TESTS();
}
