/*
 * Checks the NotchTheme catalogue: its ten ids in fixed order with motion equal to their position,
 * the first theme's exact colours and spring values, and that lookup matches ids exactly, falling
 * back to the first theme.
 */
#include "TestMain.h"
#include "theme/NotchTheme.h"

#include <QSet>
#include <QTest>

using namespace Tavelin;

class ThemeCatalogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void catalogIsOrderedAndComplete()
    {
        const QList<NotchTheme> &all = NotchTheme::all();
        const QStringList ids = {QStringLiteral("graphite"), QStringLiteral("aurora"), QStringLiteral("ocean"),
                                 QStringLiteral("sunset"), QStringLiteral("nebula"), QStringLiteral("rose"),
                                 QStringLiteral("glacier"), QStringLiteral("ember"), QStringLiteral("matcha"),
                                 QStringLiteral("prism")};
        QCOMPARE(all.size(), ids.size());
        for (int i = 0; i < all.size(); ++i) {
            QCOMPARE(all[i].id, ids[i]);
            // motion equals the position, e.g. ocean at index 2 has motion 2.
            QCOMPARE(all[i].motion, i);
            // Each id is its display name lowercased, so names may differ from ids only in case.
            QCOMPARE(all[i].id, all[i].name.toLower());
            // Primary colours are fully opaque.
            QCOMPARE(all[i].primary.alphaF(), 1.0);
        }
    }

    void graphiteColours()
    {
        const NotchTheme &graphite = NotchTheme::all().first();
        QCOMPARE(graphite.primary, QColor::fromRgb(198, 233, 139));
        QCOMPARE(graphite.secondary, QColor::fromRgb(185, 193, 208));
        QCOMPARE(graphite.response, 0.42);
        QCOMPARE(graphite.damping, 0.88);
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact") << "ocean" << "ocean";
        // lookup neither folds case nor trims blanks, so "Ocean", " ocean" and an empty id all
        // give graphite, the first entry.
        QTest::newRow("capitalised") << "Ocean" << "graphite";
        QTest::newRow("leading blank") << " ocean" << "graphite";
        QTest::newRow("empty") << "" << "graphite";
        QTest::newRow("last") << "prism" << "prism";
    }

    void lookup()
    {
        QFETCH(QString, id);
        QFETCH(QString, expected);
        QCOMPARE(NotchTheme::lookup(id).id, expected);
    }
};

TAVELIN_TEST_GUILESS_MAIN(ThemeCatalogTest)
#include "tst_themecatalog.moc"
