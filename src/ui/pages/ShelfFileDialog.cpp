#include "ui/pages/ShelfFileDialog.h"

#include <QFileInfo>

namespace Tavelin {

ShelfFileDialog::ShelfFileDialog(QWidget *parent)
    : QFileDialog(parent, QStringLiteral("Add files"))
{
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setDirectory(QDir::home());
}

void ShelfFileDialog::accept()
{
    const QList<QUrl> urls = selectedUrls();
    if (urls.isEmpty())
        return;
    for (const QUrl &url : urls) {
        // A name typed that is not there: the dialog says so itself.
        if (!url.isLocalFile() || !QFileInfo::exists(url.toLocalFile())) {
            QFileDialog::accept();
            return;
        }
    }
    // Taken as they are: the dialog's own handling would open a selected folder instead.
    m_chosen = urls;
    QDialog::accept();
}

} // namespace Tavelin
