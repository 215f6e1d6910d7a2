// Adds, updates and deletes locomotives through the engine without end, as the forms do, for the crash
// test that kills it at random moments. It says on its standard output what it is about to do and when
// the engine has reported it done, one line per write(2), so that the lines that reach the test are whole:
//   ready
//   begin add|update|delete <ItemID> <Notes>
//   done                  (the call returned true)
//   failed <message>      (the call returned false, or the engine showed a message)
//   crash_writer <seed> <first item number>
#include "zaved/interface.h"
#include "rt/errors.h"
#include "rt/msgbox.h"

#include <QCoreApplication>
#include <QDate>
#include <random>
#include <unistd.h>

namespace {

void Say(const QString& line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    if (::write(STDOUT_FILENO, bytes.constData(), size_t(bytes.size())) != bytes.size())
        ::_exit(3);
}

QStringList LocoText(const QString& id, const QString& notes)
{
    return {id, "Maker", "Line", "Type", "No", "HO", "18in", "Red", "Shop", notes, "Good", "YES", ""};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    std::mt19937 random(static_cast<unsigned>(QString::fromLatin1(argv[1]).toUInt()));
    int next = QString::fromLatin1(argv[2]).toInt();
    // The delete question is answered Yes; any other box is the engine's failure message.
    rt::SetMsgBoxHook([](const rt::MsgBoxRequest& box) {
        if (box.buttons == rt::Buttons::YesNo)
            return rt::Answer::Yes;
        Say(QStringLiteral("failed ") + QString(box.prompt).replace(QStringLiteral("\r\n"), QStringLiteral(" | ")));
        return rt::Answer::OK;
    });

    std::shared_ptr<_Engine> engine;
    try {
        engine = com::CreateObject<_Engine>(QString::fromLatin1(zaved::kClsidEngine));
    } catch (const rt::RuntimeError& e) {
        Say(QStringLiteral("failed ") + e.description());
        return 1;
    }
    QStringList ids;
    if (ado::RecordsetPtr rs = engine->RefreshLocos())
        for (; !rs->AtEOF(); rs->MoveNext())
            ids << rs->Fields(QStringLiteral("ItemID")).toString();

    Say(QStringLiteral("ready"));
    for (int version = 1;; ++version) {
        const int dice = int(random() % 8);
        const QString notes = QStringLiteral("v%1-%2").arg(argv[1]).arg(version);
        QDate date(2024, 1, 2);
        std::vector<double> money{12.5, 30.0, 0.0};
        bool ok = false;
        if (ids.isEmpty() || dice < 4) {
            const QString id = QStringLiteral("KSL-%1").arg(next++);
            QStringList text = LocoText(id, notes);
            Say(QStringLiteral("begin add %1 %2").arg(id, notes));
            ok = engine->AddLoco(text, date, money);
            ids << id;
        } else if (dice < 7) {
            const QString id = ids.at(qsizetype(random() % quint32(ids.size())));
            QStringList text = LocoText(id, notes);
            Say(QStringLiteral("begin update %1 %2").arg(id, notes));
            std::vector<std::optional<double>> amounts(money.begin(), money.end());
            ok = engine->UpdateLoco(text, date, amounts);
        } else {
            QString id = ids.takeAt(qsizetype(random() % quint32(ids.size())));
            Say(QStringLiteral("begin delete %1 -").arg(id));
            ok = engine->DeleteLoco(id);
        }
        Say(ok ? QStringLiteral("done") : QStringLiteral("failed the call returned false"));
        if (!ok)
            return 1;
    }
}
