#pragma once

#include <QCursor>
#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;

namespace ui {
class MainFrame;
}

namespace app {

// Where the about box's links lead: placeholders of the product under the reserved .invalid
// domain.
inline const QString AuthorMail = QStringLiteral("auteur@calvora.invalid");
inline const QString ProductMail = QStringLiteral("contact@calvora.invalid");
inline const QString ProductSite = QStringLiteral("https://calvora.invalid/");

// The about box: the product's name and version and three links handed to the system's shell.
// Made afresh for each showing, so the links start dark blue.
class Apropos : public QDialog {
    Q_OBJECT
public:
    explicit Apropos(ui::MainFrame& frame, QWidget* parent = nullptr);

    // Hands a target to the system's shell; whether it could open it is not looked at.
    void OuvrirLien(const QString& target);

    // The title-bar close box (and Escape) release toolbar button 5 as OK does, so that the
    // button never stays pressed with no box showing.
    void reject() override;

    QLabel* Label2 = nullptr;
    QLabel* Image2 = nullptr;
    QFrame* Line1 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* MailMRV = nullptr;
    QFrame* Line3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* MailCV = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* SiteCV = nullptr;
    QFrame* Line2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* cmdOK = nullptr;
    QLabel* Image1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void load();
    void cmdOK_Click();
    QLabel* makeLabel(const char* name, const QString& text, const QFont& font);
    QLabel* makeLink(const char* name, const QString& text);
    QFrame* makeRule(const char* name, int left, int top, int width, int thickness);
    QString targetOf(const QObject* link) const;

    ui::MainFrame& frame_;
    // The pointer shown over the links: the program folder's icon, or a built-in hand.
    QCursor handCursor_;
};

} // namespace app
