#include "ui/program_identity.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace corvane {

QString programName() { return QStringLiteral("Corvane"); }

QString programVersion() { return QStringLiteral(CORVANE_VERSION); }

QString applicationId() { return QStringLiteral("org.corvane.Corvane"); }

QIcon programIcon() {
    QIcon icon;
    // One folder per size, as in the hicolor theme: ":/icons/48x48/apps/".
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QFileInfo& size : sizes.entryInfoList(QDir::Dirs)) {
        icon.addFile(size.filePath() + QStringLiteral("/apps/") + applicationId() +
                     QStringLiteral(".png"));
    }
    return icon;
}

void identifyApplication() {
    QGuiApplication::setApplicationName(programName());
    QGuiApplication::setApplicationVersion(programVersion());
    // The desktop matches the window to its entry by this id, and Wayland
    // finds the window's icon through the entry.
    QGuiApplication::setDesktopFileName(applicationId());
    QGuiApplication::setWindowIcon(programIcon());
}

}  // namespace corvane
