// kcom_regwriter <name> <count>: writes HKEY_CURRENT_USER "Software\KcomTest\<name>" values v0 ... v<count-1>
// one at a time, each through its own locked read-change-replace of the registry file.
#include "com/com.h"

#include <QString>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const QString name = QString::fromLocal8Bit(argv[1]);
    const int count = QString::fromLocal8Bit(argv[2]).toInt();
    for (int i = 0; i < count; ++i)
        if (!com::registry::WriteString(com::HKEY_CURRENT_USER_, QStringLiteral("Software\\KcomTest\\") + name,
                                        QStringLiteral("v%1").arg(i), QString::number(i)))
            return 1;
    return 0;
}
