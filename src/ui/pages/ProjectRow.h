#pragma once

#include "codex/CodexProject.h"
#include "ui/kit/RoundedTile.h"

namespace Tavelin {

class ContentButton;
class Spinner;
class SymbolButton;
class SymbolView;
class TextLabel;

// One project of the projects page: the open button (folder tile, name, latest chat, arrow)
// and the pin button. While the project's chat is being opened the arrow gives way to a
// spinner.
class ProjectRow : public RoundedTile
{
    Q_OBJECT
public:
    explicit ProjectRow(QWidget *parent = nullptr);

    static constexpr double Height = 46;
    static inline const QString NoChatText = QStringLiteral("No active local chat");

    // `key` tells rows apart where a database lists one project twice.
    void bind(const QString &key, const CodexProject &project, bool pinned, bool opening);
    const QString &key() const { return m_key; }
    const CodexProject &project() const { return m_project; }

    ContentButton *openButton() const { return m_open; }
    SymbolButton *pinButton() const { return m_pin; }
    bool opening() const;

Q_SIGNALS:
    void openClicked();
    void pinClicked();

private:
    QString m_key;
    CodexProject m_project;
    ContentButton *m_open;
    TextLabel *m_name;
    TextLabel *m_chat;
    SymbolView *m_arrow;
    Spinner *m_spinner;
    SymbolButton *m_pin;
};

} // namespace Tavelin
