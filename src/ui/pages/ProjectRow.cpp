/*
 * Builds a project row as a tinted rounded tile with a wide open button and a pin button side by
 * side, and fills it from data in bind(). The open button's own layout holds the folder tile, the
 * name over the chat title, and either the arrow or the spinner; both buttons' clicks are passed
 * on unchanged as signals. bind() can be called again on the same row with another project, so
 * each call sets every text, symbol, tone and visibility rather than relying on earlier state.
 */
#include "ui/pages/ProjectRow.h"

#include "ui/kit/ContentButton.h"
#include "ui/kit/DisplayText.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Tavelin {

namespace {

constexpr double Padding = 9;
constexpr double Spacing = 10;

} // namespace

// The labels, arrow and spinner are created without a parent and become children of m_open when
// added to its layout below.
ProjectRow::ProjectRow(QWidget *parent)
    : RoundedTile(10, Tone::Foreground, 0.045, parent)
    , m_open(new ContentButton(7, this))
    , m_name(new TextLabel(QString(), TextStyle::of(11, QFont::DemiBold), Tone::Foreground))
    , m_chat(new TextLabel(QString(), TextStyle::of(9), Tone::Secondary))
    , m_arrow(new SymbolView(QStringLiteral("arrow.up.right"), 9, Tone::Secondary))
    , m_spinner(new Spinner(9))
    , m_pin(new SymbolButton(QStringLiteral("pin"), 11, Tone::Secondary, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(int(Padding), int(Padding), int(Padding), int(Padding));
    row->setSpacing(int(Spacing));

    auto *label = new QHBoxLayout(m_open);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(int(Spacing));
    auto *folder = new SymbolView(QStringLiteral("folder"), 13, Tone::Accent);
    folder->setFrame(QSizeF(28, 28));
    folder->setTile(7, Tone::Accent, 0.1);
    label->addWidget(folder);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addStretch();
    texts->addWidget(m_name);
    texts->addWidget(m_chat);
    texts->addStretch();
    label->addLayout(texts, 1);
    label->addWidget(m_arrow);
    label->addWidget(m_spinner);
    m_spinner->hide();
    row->addWidget(m_open, 1);

    m_pin->setFrame(QSizeF(25, 28));
    row->addWidget(m_pin);

    connect(m_open, &QAbstractButton::clicked, this, &ProjectRow::openClicked);
    connect(m_pin, &QAbstractButton::clicked, this, &ProjectRow::pinClicked);
}

void ProjectRow::bind(const QString &key, const CodexProject &project, bool pinned, bool opening)
{
    m_key = key;
    m_project = project;
    // The shown name and chat title go through DisplayText::neutralised, while the accessible name
    // takes the raw project name.
    m_name->setText(DisplayText::neutralised(project.name));
    m_chat->setText(DisplayText::neutralised(project.threadTitle.value_or(NoChatText)));
    m_open->setAccessibleName(project.name);
    // Reads the label back, so the description is the neutralised chat title or NoChatText.
    m_open->setAccessibleDescription(m_chat->text());

    // Exactly one of arrow and spinner is visible, which opening() reads back.
    m_arrow->setVisible(!opening);
    m_spinner->setVisible(opening);

    const QString pinText = pinned ? QStringLiteral("Unpin project") : QStringLiteral("Pin project");
    m_pin->setSymbol(pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"));
    m_pin->setTone(pinned ? Tone::Accent : Tone::Secondary);
    m_pin->setToolTip(pinText);
    m_pin->setAccessibleName(pinText);
}

bool ProjectRow::opening() const
{
    // isVisibleTo(this) reports what bind() set even while the row itself is hidden, which
    // isVisible() would not.
    return m_spinner->isVisibleTo(this);
}

} // namespace Tavelin
