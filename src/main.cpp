#include "Identity.h"
#include "Logging.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vernel"));
    QApplication::setOrganizationDomain(QStringLiteral("merivault"));
    QApplication::setApplicationVersion(Identity::shortVersion());
    QApplication::setQuitOnLastWindowClosed(false);
    qCInfo(lcApp) << "Vernel" << Identity::shortVersion() << "is running";
    return QApplication::exec();
}
