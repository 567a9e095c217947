#pragma once

#include <QFileDialog>

namespace Tavelin {

// The "Add files" dialog: several files and folders can be chosen together. Double-clicking a
// folder opens it; Open with folders among the selection takes them as they are. The dialog is
// Qt's own rather than the desktop's, which can choose either files or folders but not both.
class ShelfFileDialog : public QFileDialog
{
    Q_OBJECT
public:
    explicit ShelfFileDialog(QWidget *parent = nullptr);

    // The chosen files and folders, in the dialog's order.
    QList<QUrl> chosen() const { return m_chosen; }

public Q_SLOTS:
    void accept() override;

private:
    QList<QUrl> m_chosen;
};

} // namespace Tavelin
