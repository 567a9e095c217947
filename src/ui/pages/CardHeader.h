#pragma once

#include "ui/pages/CardContext.h"

#include <QHash>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QMenu;

namespace Tavelin {

class CapsuleButton;
class MenuButton;
class SymbolButton;

// The card's top row: a tab per enabled module in catalog order, the theme and settings
// buttons, and the menu with the appearance, pages, follow and start-at-login toggles and quit.
class CardHeader : public QWidget
{
    Q_OBJECT
public:
    explicit CardHeader(const CardContext &context, QWidget *parent = nullptr);

    static constexpr double TabChangeSeconds = 0.18;

    // The symbol of a module's tab.
    static QString tabSymbol(const QString &module);
    // The module ids that get a tab, in the order they are shown.
    QStringList tabIds() const;
    CapsuleButton *tab(const QString &module) const { return m_tabs.value(module); }
    QMenu *menu() const;
    QAction *action(const QString &text) const;

    // Shows the page of the next tab (step 1) or the previous one (step -1), round the row, as
    // pressing it would; the tab that had the keyboard hands it to the new one.
    void showAdjacentTab(int step);
    // The header's controls in the order the keyboard visits them: as seen, left to right.
    QList<QWidget *> keyboardOrder() const;
    // Gives the keyboard to the selected page's tab, else to the first tab, else to the theme
    // gallery's button.
    void focusSelectedTab();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void quitRequested();

private:
    void buildMenu();
    void rebuildTabs();
    void refreshSelection();
    void refreshMenu();
    void refreshScreenMenu();
    void open(const QString &page);
    void selectTab(const QString &id);

    CardContext m_context;
    QHBoxLayout *m_tabRow;
    QHash<QString, CapsuleButton *> m_tabs;
    QStringList m_tabOrder;
    MenuButton *m_menuButton;
    SymbolButton *m_themeButton = nullptr;
    SymbolButton *m_settingsButton = nullptr;
    QHash<QString, QAction *> m_appearance;
    QAction *m_follow = nullptr;
    QAction *m_launchAtLogin = nullptr;
    // Why the last change of "Start at login" failed; shown only then.
    QAction *m_launchAtLoginProblem = nullptr;
    QMenu *m_showOn = nullptr;
};

} // namespace Tavelin
