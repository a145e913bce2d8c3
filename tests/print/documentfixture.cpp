/*
 * Prepares a database for tests and turns a laid-out document back into lines they can compare.
 * setUp opens the database in the temporary folder with a fixed seed, swaps its Table2 rows for
 * the given problems, then builds two data sources and the tutor state on top of it; it returns an
 * empty string on success and stops at the first step that fails. documentLines does not need the
 * fixture and works from the item positions of a finished document.
 */
#include "documentfixture.h"

#include "printsurface.h"

#include <QFontMetricsF>
#include <QtMath>

namespace nivra::test {

QString DocumentFixture::setUp(const QString &problems, const QString &name)
{
    if (!app.isValid())
        return QStringLiteral("no temporary application folder");
    random.fixSeed(5);
    QString error;
    db = Database::open(app.dbPath(), random, &error);
    if (!db)
        return error;
    QString sql = QStringLiteral("UPDATE Table1 SET Name = '%1', Agent = 'genie'; DELETE FROM "
                                 "Table2;")
                      .arg(name);
    const auto value = [](const QString &v) { return v == u"-" ? QString() : v; };
    for (const QString &problem : problems.split(u';', Qt::SkipEmptyParts)) {
        // The first four fields must be there, since at() does not allow a missing index; only the
        // fifth may be left out. "add 7 5 12" stores an empty elephant.
        const QStringList p = problem.simplified().split(u' ');
        sql += QStringLiteral("INSERT INTO Table2 (type, num1, num2, answer, elephant, week, Cap) "
                              "VALUES ('%1', '%2', '%3', '%4', '%5', 'Fixture', 0);")
                   .arg(value(p.at(0)), value(p.at(1)), value(p.at(2)), value(p.at(3)),
                        value(p.value(4, QStringLiteral("-"))));
    }
    if (!db->exec(sql))
        return db->lastError();
    data1 = std::make_unique<DataSource>(*db);
    data2 = std::make_unique<DataSource>(*db);
    if (!data1->requery(Query::profileSource()) || !data2->requery(Query::wholeProblemTable()))
        return data2->lastError();
    state = std::make_unique<TutorState>(*data1, *data2);
    return {};
}

QList<QStringList> documentLines(const PrintDocument &document)
{
    const int lineHeight =
        qCeil(QFontMetricsF(PrintDocument::font(int(PrintSurface::DesignFontPoints * 20), false))
                  .lineSpacing());
    QList<QStringList> pages;
    for (const PrintPage &page : document.pages()) {
        QStringList header;
        QList<PrintItem> body;
        for (const PrintItem &item : page.items) {
            if (item.bold)
                header << item.text;
            else
                body << item;
        }
        // Where the body begins under this header: measured on a surface of the same page.
        PrintSurface reference(document.pageSize());
        reference.beginDocument();
        reference.setHeader(header.join(u' '));
        reference.addParagraph(QStringLiteral("x"));
        const int top = reference.document().page(0).items.last().rect.y();

        QStringList lines{header.join(u' ')};
        for (const PrintItem &item : body) {
            // An item two line heights below top gets row 2 and goes to lines[3], since lines[0]
            // is the header; the loop fills skipped rows with empty strings.
            const int row = (item.rect.y() - top) / lineHeight;
            while (lines.size() <= row + 1)
                lines << QString();
            lines[row + 1] = item.text;
        }
        pages << lines;
    }
    return pages;
}

} // namespace nivra::test
