// The theme gallery: which card is selected, what choosing one does to the card's colours,
// the glass tint and ambient motion controls, and still previews.
#include "Barriers.h"
#include "CardFixture.h"
#include "TestMain.h"

#include "ui/CardContent.h"
#include "ui/PageArea.h"
#include "ui/kit/CardEnvironment.h"
#include "ui/kit/MiniSwitch.h"
#include "ui/kit/ThemeTransition.h"
#include "ui/kit/TintedSlider.h"
#include "ui/pages/ThemeCard.h"
#include "ui/pages/ThemeGallery.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

// Expands the card, clicks the control labelled "Theme gallery" and returns the "Themes" page;
// qobject_cast yields null when that page is not a ThemeGallery, which layoutAndTexts checks.
ThemeGallery *openGallery(CardFixture &card)
{
    card.expand();
    card.click(QStringLiteral("Theme gallery"));
    return qobject_cast<ThemeGallery *>(card.view->content()->pageArea()->page(QStringLiteral("Themes")));
}

// Ids of the selected cards in gallery order; an empty list means no check mark is shown, and a
// list with more than one id means several are shown.
QStringList selectedCards(const ThemeGallery *gallery)
{
    QStringList selected;
    for (const ThemeCard *card : gallery->cards()) {
        if (card->isSelected())
            selected.append(card->theme().id);
    }
    return selected;
}

// The accent colour the card is using right now, read from the view's environment; during a theme
// change it moves between the two themes.
QColor accent(const CardFixture &card)
{
    return card.view->environment()->style().accent();
}

} // namespace

class ThemeGalleryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Checks the gallery's texts, that it has 10 cards in catalogue order, that they lie in two
    // rows of five 8 px apart, the slider's width and that the page fits its area.
    void layoutAndTexts()
    {
        CardFixture card;
        ThemeGallery *gallery = openGallery(card);
        QVERIFY(gallery && gallery->isVisible());
        QVERIFY(card.visibleTexts().contains(QStringLiteral("Find your atmosphere.")));
        QVERIFY(card.visibleTexts().contains(QStringLiteral("10 LIVE THEMES")));
        const QList<ThemeCard *> cards = gallery->cards();
        QCOMPARE(cards.size(), 10);
        for (int index = 0; index < cards.size(); ++index) {
            // Card order follows NotchTheme::all(), and each card has a control named "Theme "
            // plus the theme's name.
            QCOMPARE(cards.at(index)->theme().id, NotchTheme::all().at(index).id);
            QVERIFY(card.control(QStringLiteral("Theme ") + NotchTheme::all().at(index).name));
            // Two rows of five, in catalogue order.
            const ThemeCard *first = cards.at(index / 5 * 5);
            QCOMPARE(cards.at(index)->y(), first->y());
            // Cards after the first of a row start 8 px after the previous card's right edge,
            // which lies at x() + width().
            if (index % 5)
                QCOMPARE(cards.at(index)->x(), cards.at(index - 1)->x() + cards.at(index - 1)->width() + 8);
            QCOMPARE(cards.at(index)->previewRect().height(), ThemeCard::PreviewHeight);
        }
        // geometry().bottom() is the last pixel row of the first card, so the second row starts at
        // least 8 px below it.
        QVERIFY(cards.at(5)->y() >= cards.at(0)->geometry().bottom() + 8);
        QCOMPARE(gallery->tintSlider()->width(), ThemeGallery::SliderWidth);
        // The page fits the page area.
        QVERIFY(gallery->sizeHint().height() <= PageArea::Height);
    }

    // Ids are compared exactly: a capital letter, a leading blank, an empty id and an unknown id
    // each select no card.
    void selectionComparesIds_data()
    {
        QTest::addColumn<QString>("themeID");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("ocean") << QStringLiteral("ocean") << QStringList{QStringLiteral("ocean")};
        QTest::newRow("capitalised: no check mark") << QStringLiteral("Ocean") << QStringList{};
        QTest::newRow("leading blank") << QStringLiteral(" ocean") << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("unknown") << QStringLiteral("solarized") << QStringList{};
    }

    void selectionComparesIds()
    {
        QFETCH(QString, themeID);
        QFETCH(QStringList, selected);
        CardFixture card;
        card.model->setThemeID(themeID);
        ThemeGallery *gallery = openGallery(card);
        QCOMPARE(selectedCards(gallery), selected);
        // With no card selected, the colours are still Graphite's, the fallback for an id the
        // catalogue lacks.
        if (selected.isEmpty()) // The colours fall back to Graphite all the same.
            QCOMPARE(accent(card), NotchTheme::lookup(QStringLiteral("graphite")).primary);
    }

    void choosingAThemeStoresItAndRecolours()
    {
        CardFixture card; // reduce motion: at once
        ThemeGallery *gallery = openGallery(card);
        // click() returns false when no control has that name, so a renamed control fails here
        // rather than later.
        QVERIFY(card.click(QStringLiteral("Theme Ember")));
        QCOMPARE(card.model->themeID(), QStringLiteral("ember"));
        QCOMPARE(selectedCards(gallery), QStringList{QStringLiteral("ember")});
        QCOMPARE(accent(card), NotchTheme::lookup(QStringLiteral("ember")).primary);
        QCOMPARE(card.view->frame().theme.secondary, NotchTheme::lookup(QStringLiteral("ember")).secondary);
        // Reading a fresh Preferences from the platform's file shows the choice reached the stored
        // preferences, not only the model.
        const Preferences stored(card.platform.preferencesPath());
        QCOMPARE(stored.string(QStringLiteral("themeID")), std::optional(QStringLiteral("ember")));

        // The selected card again: nothing changes.
        QSignalSpy themeChanges(card.model.get(), &Model::themeIDChanged);
        // The spies are attached before the second click, so any signal it causes would be
        // counted.
        QSignalSpy styleChanges(card.view->environment(), &CardEnvironment::changed);
        QVERIFY(card.click(QStringLiteral("Theme Ember")));
        QCOMPARE(themeChanges.count(), 0);
        QCOMPARE(styleChanges.count(), 0);
        QCOMPARE(selectedCards(gallery), QStringList{QStringLiteral("ember")});
    }

    void coloursEaseToTheNewTheme()
    {
        // This fixture animates theme changes; the in-between colours checked below depend on
        // that.
        CardFixture card(std::nullopt, false);
        ThemeGallery *gallery = openGallery(card);
        const NotchTheme from = NotchTheme::lookup(card.model->themeID());
        const NotchTheme to = NotchTheme::lookup(QStringLiteral("sunset"));
        // Every colour the card shows on the way, whatever the machine's load makes of the timing.
        QList<QColor> shown;
        // Every change of the environment records the accent at that moment, however many frames
        // the transition gets.
        connect(card.view->environment(), &CardEnvironment::changed, this,
                [&shown, &card] { shown.append(accent(card)); });
        QVERIFY(card.click(QStringLiteral("Theme Sunset")));
        // The id, and with it the spring and glow pattern, change at once; colours follow.
        QCOMPARE(card.view->frame().theme.id, to.id);
        // Sunset is at index 3 in catalogue order.
        ThemeCard *sunset = gallery->cards().at(3);
        QVERIFY(sunset->isSelected());
        // Waits up to 2000 ms for the accent to reach Sunset's primary colour.
        QTRY_COMPARE_WITH_TIMEOUT(accent(card), to.primary, 2000);
        // At least one recorded accent matches neither end, so the colour passed through an
        // in-between value instead of jumping.
        QVERIFY(std::any_of(shown.cbegin(), shown.cend(),
                            [&](const QColor &colour) { return colour != from.primary && colour != to.primary; }));
        QCOMPARE(card.view->frame().theme.secondary, to.secondary);
        // The card's own selection mark has fully grown in by the end.
        QCOMPARE(sunset->selection(), 1.0);

        // Halfway through the curve the colours are halfway; it starts and ends slowly.
        const NotchTheme half = ThemeTransition::blend(from, to, 0.5);
        // At t = 0.5 the red channel is the mean of the two themes' red channels, within 0.01.
        QVERIFY(qAbs(half.primary.redF() - (from.primary.redF() + to.primary.redF()) / 2) < 0.01);
        // The curve stays below the straight line early (0.2) and above it late (0.8), and its
        // ends are exactly 0 and 1.
        QVERIFY(ThemeTransition::easeInOut(0.2) < 0.2);
        QVERIFY(ThemeTransition::easeInOut(0.8) > 0.8);
        QCOMPARE(ThemeTransition::easeInOut(0), 0.0);
        QCOMPARE(ThemeTransition::easeInOut(1), 1.0);
    }

    void midFlightChangeStartsFromWhatIsShown()
    {
        // A bare ThemeTransition moves from Aurora towards Ember over 350, and the test waits
        // until the shown colour has left Aurora.
        ThemeTransition transition(NotchTheme::lookup(QStringLiteral("aurora")));
        transition.moveTo(NotchTheme::lookup(QStringLiteral("ember")), 350);
        QTRY_VERIFY(transition.current().primary != NotchTheme::lookup(QStringLiteral("aurora")).primary);
        const QColor shown = transition.current().primary;
        // Changing the target mid-flight keeps the colour shown at that moment, so the new
        // transition starts there and nothing jumps.
        transition.moveTo(NotchTheme::lookup(QStringLiteral("ocean")), 350);
        QCOMPARE(transition.current().primary, shown);
        // Near its end the curve gives the target's colour a frame before the transition stops.
        QTRY_VERIFY(!transition.isRunning());
        // Once the transition stops, the shown colour is exactly the new target's.
        QCOMPARE(transition.current().primary, NotchTheme::lookup(QStringLiteral("ocean")).primary);
    }

    void tintSliderStaysInRange()
    {
        CardFixture card;
        ThemeGallery *gallery = openGallery(card);
        TintedSlider *slider = gallery->tintSlider();
        // The slider starts at a tint of 0.3, within 0.001.
        QVERIFY(qAbs(slider->realValue() - 0.3) < 0.001);
        // Dragged past either end, the stored tint stops at the range's ends.
        const int middle = slider->height() / 2;
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, middle));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(-200, middle));
        QCOMPARE(card.model->glassTint(), ThemeGallery::MinimumTint);
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, middle));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() + 200, middle));
        QCOMPARE(card.model->glassTint(), ThemeGallery::MaximumTint);
        // A stored value outside the range is shown at the end, not written back.
        card.model->setGlassTint(0.95);
        // The slider shows 0.95 at MaximumTint, while the model keeps 0.95.
        QCOMPARE(slider->realValue(), ThemeGallery::MaximumTint);
        QCOMPARE(card.model->glassTint(), 0.95);
    }

    void ambientMotionSwitch()
    {
        CardFixture card;
        openGallery(card);
        auto *motion = card.control<MiniSwitch>(QStringLiteral("Ambient motion"));
        // The switch starts checked, since ambient motion starts on.
        QVERIFY(motion && motion->isChecked());
        QVERIFY(card.click(QStringLiteral("Ambient motion")));
        QVERIFY(!card.model->ambientMotion());
        // Setting the model directly moves the switch back, so the control follows the model both
        // ways.
        card.model->setAmbientMotion(true);
        QVERIFY(motion->isChecked());
    }

    void previewsStayStill()
    {
        // The fixture animates and ambient motion is on, so any live preview would change as time
        // passes.
        CardFixture card(std::nullopt, false);
        card.model->setAmbientMotion(true);
        ThemeGallery *gallery = openGallery(card);
        ThemeCard *aurora = gallery->cards().at(1);
        const QImage before = aurora->grab().toImage();
        // Advances the platform's manual clock by 37.5, then handles posted events so that any
        // repaint due to that time has run before the second grab.
        card.platform.clock.advance(37.5);
        QVERIFY(Testing::handlePostedEvents());
        const QImage after = aurora->grab().toImage();
        QCOMPARE(after, before);
        // Drawn once, then copied.
        QVERIFY(aurora->reusedPreview());
        // Every theme shows a still moment of its own.
        QCOMPARE(aurora->previewTime(), 8.0);
        // The tenth card's moment is 72.0, unlike Aurora's 8.0.
        QCOMPARE(gallery->cards().at(9)->previewTime(), 72.0);
    }
};

TAVELIN_TEST_MAIN(ThemeGalleryTest)
#include "tst_themegallery.moc"
