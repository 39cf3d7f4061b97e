#pragma once

#include <QWidget>

class QLabel;

namespace app {

// The splash window shown while the start-up runs.
class WaitForm : public QWidget {
    Q_OBJECT
public:
    explicit WaitForm(QWidget* parent = nullptr);

    // Sizes the window and centres it on the screen.
    void sizeAndCentre();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};

} // namespace app
