#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace app {

// The timer interval of a flash rate given in flashes per second: 1000 / rate milliseconds,
// to the nearest whole number, an exact half going to the even one.
int flashInterval(double rate);

// The red window that tells the user a command was refused because a call is being counted.
// Loaded at the first refusal, hidden by OK and kept for the next one; closing it through its
// close box destroys it, so that the next refusal loads it afresh.
class Erreur : public QDialog {
    Q_OBJECT
public:
    explicit Erreur(QWidget* parent = nullptr);

    // The title the caller gives; the title bar flashes between it and an empty title.
    void setCaption(const QString& caption);
    QString caption() const { return caption_; }
    // The two lines under the fixed first one: what was refused and why.
    void setMessage(const QString& line2, const QString& line3);

    void FrequenceFlash(double rate);
    void ActiverFlash(bool active);

    // One tick of the flash timer: switches the title between its two looks.
    void TmrFlash_Timer();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* cmdOK = nullptr;
    QTimer* TmrFlash = nullptr;

    // True once the user closed the window through its close box: it is then unloaded.
    bool closedByBox() const { return closedByBox_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void load();

    QString caption_;
    bool lit_ = true;
    bool closedByBox_ = false;
};

} // namespace app
