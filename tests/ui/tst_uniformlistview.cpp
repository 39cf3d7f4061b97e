#include "ui/UniformListView.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextStream>
#include <QWheelEvent>

#include <algorithm>

// The uniform list view places its lines by arithmetic instead of keeping each line's place, and
// must still behave as a QListView with uniform item sizes does. Both views are shown side by
// side over models alike and driven by the same events; after every step they must agree on the
// current line, the selection, the scroll bars, where lines lie, which line a point hits and the
// painted image.
namespace {

// Lines of varying width; the last one, which the view measures, is the widest.
class Lines : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : rows_;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        if (index.row() == rows_ - 1)
            return QString(47, QLatin1Char('*'));
        return QStringLiteral("line %1 %2")
            .arg(index.row())
            .arg(QString(index.row() % 17 * 3, QLatin1Char('x')));
    }
    void setRows(int rows) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
    }

private:
    int rows_ = 300;
};

// What a user or the program sees of a view.
QString stateOf(QListView* view) {
    QString text;
    QTextStream out(&text);
    for (const QScrollBar* bar : {view->verticalScrollBar(), view->horizontalScrollBar()})
        out << "bar " << bar->minimum() << ".." << bar->maximum() << " at " << bar->value()
            << " page " << bar->pageStep() << " step " << bar->singleStep() << " shown "
            << bar->isVisible() << "\n";
    out << "viewport " << view->viewport()->width() << "x" << view->viewport()->height() << "\n";
    out << "current " << view->currentIndex().row() << "\nselected";
    for (const QItemSelectionRange& range : view->selectionModel()->selection())
        out << " " << range.top() << "-" << range.bottom();
    const int rows = view->model()->rowCount();
    out << "\nrects";
    for (int row : {0, 1, 5, rows / 2, rows - 2, rows - 1, rows, view->currentIndex().row()}) {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        out << " " << row << ":" << rect.x() << "," << rect.y() << " " << rect.width() << "x"
            << rect.height();
    }
    out << "\nhits";
    for (int x : {5, 200})
        for (int y = -2; y < view->viewport()->height() + 3; y += 7)
            out << " " << view->indexAt(QPoint(x, y)).row();
    return text;
}

int lineHeight(QListView* view) {
    return view->visualRect(view->model()->index(0, 0)).height();
}

// A point of the viewport at a height given in lines.
QPoint atLine(QListView* view, double line) {
    return QPoint(20, int(line * lineHeight(view)));
}

Qt::KeyboardModifiers modifiersOf(QString& step) {
    Qt::KeyboardModifiers modifiers;
    for (;;) {
        if (step.startsWith(QLatin1String("S+")))
            modifiers |= Qt::ShiftModifier;
        else if (step.startsWith(QLatin1String("C+")))
            modifiers |= Qt::ControlModifier;
        else
            return modifiers;
        step.remove(0, 2);
    }
}

void wheel(QListView* view, int notches) {
    const QPointF at(20, 20);
    QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &event);
}

void drag(QListView* view, Qt::KeyboardModifiers modifiers, QPoint from, QPoint to) {
    QTest::mousePress(view->viewport(), Qt::LeftButton, modifiers, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), view->viewport()->mapToGlobal(QPointF(to)),
                     Qt::NoButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, modifiers, to);
}

// One step of a sequence, with optional S+ (shift) and C+ (control) before it:
//   a key's name: Down Up PgDn PgUp Home End Left Right Space A
//   click@L, drag@L:M        a click at line height L, a drag from L to M (fractions allowed)
//   clickRight@L             a click at line height L, 200 pixels across
//   clickCut                 a click on the line the bottom edge cuts through
//   wheel:N                  N notches, up when positive
//   top@R center@R bottom@R ensure@R   scrollTo row R (R = last: the last row)
//   hstep hpage hzero hmax v=N         the scroll bars moved
//   size:WxH  rows:N  wait             the view resized, the model reset, the view left idle
void play(QListView* view, QString step) {
    const Qt::KeyboardModifiers modifiers = modifiersOf(step);
    const QString name = step.section(QLatin1Char('@'), 0, 0).section(QLatin1Char(':'), 0, 0);
    const QString argument = step.contains(QLatin1Char('@')) ? step.section(QLatin1Char('@'), 1)
                                                             : step.section(QLatin1Char(':'), 1);
    static const QHash<QString, Qt::Key> keys{
        {QStringLiteral("Down"), Qt::Key_Down},     {QStringLiteral("Up"), Qt::Key_Up},
        {QStringLiteral("PgDn"), Qt::Key_PageDown}, {QStringLiteral("PgUp"), Qt::Key_PageUp},
        {QStringLiteral("Home"), Qt::Key_Home},     {QStringLiteral("End"), Qt::Key_End},
        {QStringLiteral("Left"), Qt::Key_Left},     {QStringLiteral("Right"), Qt::Key_Right},
        {QStringLiteral("Space"), Qt::Key_Space},   {QStringLiteral("A"), Qt::Key_A}};
    const QAbstractItemView::ScrollHint hints[] = {
        QAbstractItemView::PositionAtTop, QAbstractItemView::PositionAtCenter,
        QAbstractItemView::PositionAtBottom, QAbstractItemView::EnsureVisible};
    const QStringList hintNames{QStringLiteral("top"), QStringLiteral("center"),
                                QStringLiteral("bottom"), QStringLiteral("ensure")};
    QScrollBar* const across = view->horizontalScrollBar();
    if (keys.contains(name)) {
        QTest::keyClick(view, keys[name], modifiers);
    } else if (name == QLatin1String("click")) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                          atLine(view, argument.toDouble()));
    } else if (name == QLatin1String("clickRight")) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                          QPoint(200, atLine(view, argument.toDouble()).y()));
    } else if (name == QLatin1String("clickCut")) {
        const int height = lineHeight(view);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                          QPoint(20, view->viewport()->height() / height * height + 1));
    } else if (name == QLatin1String("drag")) {
        drag(view, modifiers, atLine(view, argument.section(QLatin1Char(':'), 0, 0).toDouble()),
             atLine(view, argument.section(QLatin1Char(':'), 1).toDouble()));
    } else if (name == QLatin1String("wheel")) {
        wheel(view, argument.toInt());
    } else if (hintNames.contains(name)) {
        const int row =
            argument == QLatin1String("last") ? view->model()->rowCount() - 1 : argument.toInt();
        view->scrollTo(view->model()->index(row, 0), hints[hintNames.indexOf(name)]);
    } else if (name == QLatin1String("hstep")) {
        across->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    } else if (name == QLatin1String("hpage")) {
        across->triggerAction(QAbstractSlider::SliderPageStepAdd);
    } else if (name == QLatin1String("hzero")) {
        across->setValue(0);
    } else if (name == QLatin1String("hmax")) {
        across->setValue(across->maximum());
    } else if (name.startsWith(QLatin1String("v="))) {
        view->verticalScrollBar()->setValue(name.mid(2).toInt());
    } else if (name == QLatin1String("size")) {
        view->resize(argument.section(QLatin1Char('x'), 0, 0).toInt(),
                     argument.section(QLatin1Char('x'), 1).toInt());
    } else if (name == QLatin1String("rows")) {
        static_cast<Lines*>(view->model())->setRows(argument.toInt());
    } else if (name == QLatin1String("wait")) {
        // Past the delayed show of a clicked line.
        QTest::qWait(QApplication::doubleClickInterval() + 300);
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown step %1").arg(step)));
    }
}

} // namespace

class TestUniformListView : public QObject {
    Q_OBJECT

private slots:
    void behavesAsQListView_data();
    void behavesAsQListView();
};

void TestUniformListView::behavesAsQListView_data() {
    QTest::addColumn<QString>("mode"); // perItem, perPixel or alternate
    QTest::addColumn<QString>("steps");

    const QString keys = QStringLiteral(
        "Down Down PgDn PgDn S+PgDn S+Up PgUp PgUp PgUp End PgUp S+Home End PgDn Down Home Up "
        "PgUp Right Left");
    QTest::newRow("keys") << "perItem" << keys;
    QTest::newRow("keys by pixel") << "perPixel" << keys;
    QTest::newRow("keys, alternate colours") << "alternate" << keys;
    QTest::newRow("control keys")
        << "perItem"
        << "Down C+Down C+Down C+Space S+Down C+Down C+Space C+A PgDn C+PgDn S+End";

    const QString clicks = QStringLiteral(
        "click@1.5 S+click@7.2 C+click@4.5 click@8.9 clickCut S+click@0.5 C+click@0.5");
    QTest::newRow("clicks") << "perItem" << clicks;
    QTest::newRow("clicks by pixel") << "perPixel" << clicks;
    QTest::newRow("drags") << "perItem"
                           << "drag@1.2:5.5 drag@8.1:3.3 C+drag@0.4:3.6 S+drag@6.5:2.5";

    const QString wheel =
        QStringLiteral("click@2.5 wheel:-1 wheel:-3 S+Down wheel:2 wheel:5 wheel:-200 End wheel:1");
    QTest::newRow("wheel") << "perItem" << wheel;
    QTest::newRow("wheel by pixel") << "perPixel" << wheel;

    const QString scrolls = QStringLiteral(
        "center@150 top@120 bottom@180 ensure@20 ensure@250 ensure@last center@1 bottom@2 "
        "top@last center@last ensure@0 bottom@last");
    QTest::newRow("scrollTo") << "perItem" << scrolls;
    QTest::newRow("scrollTo by pixel") << "perPixel" << scrolls;

    QTest::newRow("scroll bars") << "perItem"
                                 << "hstep hpage v=77 clickRight@2.5 hzero v=0 v=400 hmax End";
    const QString sizes = QStringLiteral(
        "PgDn size:250x150 PgDn PgUp size:500x400 End size:120x100 Home PgDn hmax size:333x30 "
        "PgDn size:333x212");
    QTest::newRow("resizes") << "perItem" << sizes;
    QTest::newRow("resizes by pixel") << "perPixel" << sizes;

    QTest::newRow("model resets")
        << "perItem"
        << "C+A rows:3 Down click@1.5 click@9.5 rows:0 Down rows:5000 End S+PgUp PgDn rows:1 "
           "click@0.5 rows:300 center@200";

    // A click on a line the bottom edge cuts shows that line a moment later, unless the list is
    // scrolled meanwhile.
    const QString delayed = QStringLiteral("clickCut wait clickCut wheel:2 wait");
    QTest::newRow("delayed show of a clicked line") << "perItem" << delayed;
    QTest::newRow("delayed show by pixel") << "perPixel" << delayed;
}

void TestUniformListView::behavesAsQListView() {
    QFETCH(QString, mode);
    QFETCH(QString, steps);

    Lines plainLines;
    Lines uniformLines;
    QWidget window;
    window.resize(900, 500);
    QListView plain(&window);
    plain.setUniformItemSizes(true);
    ui::UniformListView uniform(&window);
    uniform.move(450, 0);
    QListView* const views[] = {&plain, &uniform};
    for (QListView* view : views) {
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->resize(333, 212);
        if (mode == QLatin1String("perPixel"))
            view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setAlternatingRowColors(mode == QLatin1String("alternate"));
    }
    plain.setModel(&plainLines);
    uniform.setModel(&uniformLines);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QString done = QStringLiteral("(shown)");
    const QStringList sequence = steps.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i <= sequence.size(); ++i) {
        QString states[2];
        QImage images[2];
        for (int v = 0; v < 2; ++v) {
            views[v]->setFocus();
            if (i > 0)
                play(views[v], sequence[i - 1]);
            QApplication::processEvents();
            states[v] = stateOf(views[v]);
            images[v] = views[v]->grab().toImage();
        }
        if (i > 0)
            done += QLatin1Char(' ') + sequence[i - 1];
        if (states[0] != states[1])
            QFAIL(qPrintable(QStringLiteral("after %1\nQListView:\n%2\nUniformListView:\n%3")
                                 .arg(done, states[0], states[1])));
        if (images[0] != images[1])
            QFAIL(qPrintable(QStringLiteral("after %1: the views paint differently").arg(done)));
    }
}

QTEST_MAIN(TestUniformListView)
#include "tst_uniformlistview.moc"
