#include "storage/Registry.h"

#include <QDir>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace storage {

namespace {

const QString KeyPath = QStringLiteral("Software\\Calvora\\Software");

// "Software\<organisation>\<application>": QSettings' native store of the current user
// (~/.config/<organisation>/<application>.conf). Null for a path that names no key.
std::unique_ptr<QSettings> openKey(const QString& keyPath) {
    QStringList parts = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() &&
        parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    if (parts.isEmpty())
        return nullptr;
    const QString organisation = parts.takeFirst();
    const QString application = parts.isEmpty() ? QString() : parts.join(QLatin1Char('/'));
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organisation,
                                       application);
}

// A value that already holds the text is left as it is: the store is then not rewritten (and
// synced to disk) at every start for nothing.
void writeLowerCase(QSettings& key, const QString& valueName, const QString& text) {
    const QString lowered = text.toLower();
    const QVariant stored = key.value(valueName);
    if (stored.typeId() != QMetaType::QString || stored.toString() != lowered)
        key.setValue(valueName, lowered);
}

} // namespace

void EcrireChaine(const QString& keyPath, const QString& valueName, const QString& text) {
    if (const auto key = openKey(keyPath)) {
        writeLowerCase(*key, valueName, text);
        key->sync(); // a refused write is not reported
    }
}

void EnregistrerChemins(const QString& programFolder, const QString& executableName) {
    const QString p = QDir::toNativeSeparators(programFolder);
    const QString s = QDir::separator();
    const QString etat = p + s + QStringLiteral("Etat") + s;

    const QList<QPair<QString, QString>> writes{
        {QStringLiteral("Software"), executableName},
        {QStringLiteral("Path"), p},
        {QStringLiteral("Path01"), p + s + QStringLiteral("Bdd")},
        {QStringLiteral("Path02"), p + s + QStringLiteral("Etat")},
        {QStringLiteral("Path03"), p + s + QStringLiteral("Help")},
        {QStringLiteral("Path04"), p + s + QStringLiteral("Print")},
        {QStringLiteral("Path05"), p + s + QStringLiteral("Text")},
        {QStringLiteral("File01"),
         p + s + QStringLiteral("Help") + s + QStringLiteral("Calvora.hlp")},
        {QStringLiteral("File02"), etat + QStringLiteral("Agenda.mdb")},
        {QStringLiteral("File03"), etat + QStringLiteral("EtatAgenda.rpt")},
        {QStringLiteral("File04"), etat + QStringLiteral("EtatIndex.rpt")},
        {QStringLiteral("File05"), etat + QStringLiteral("EtatNum.rpt")},
        {QStringLiteral("File06"), etat + QStringLiteral("EtatNom.rpt")},
        // These two replace the two before: the key ends with thirteen values.
        {QStringLiteral("File05"), etat + QStringLiteral("EtatDate.rpt")},
        {QStringLiteral("File06"), etat + QStringLiteral("EtatHeure.rpt")},
    };
    // A later write replaces an earlier one of the same value: only the last text of each is
    // written, so that a store that already holds them all is not rewritten at each start.
    QList<QPair<QString, QString>> last;
    for (const auto& write : writes) {
        const auto same = std::find_if(last.begin(), last.end(),
                                       [&](const auto& kept) { return kept.first == write.first; });
        if (same == last.end())
            last << write;
        else
            same->second = write.second;
    }
    // One opening of the key for all the writes: the store is rewritten once at the end rather
    // than at every write. A refused write is not reported.
    const auto key = openKey(KeyPath);
    for (const auto& [name, text] : last)
        writeLowerCase(*key, name, text);
    key->sync();
}

} // namespace storage
