/*
 * Holds the settings as a JSON object in memory, loaded once by the constructor and written out
 * whole after a change that alters it. Values are converted to JSON on the way in and back to
 * QVariant on the way out, so a reader may get a wider type than was stored. What the first read
 * found is kept in two flags, which decide at write time whether the file on disk may be replaced,
 * must be renamed first, or must be left alone.
 */
#include "UserDefaultsFile.h"

#include "Identity.h"
#include "Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <system_error>

namespace {

const QString dataKey = QStringLiteral("data");

QVariant dataFromObject(const QJsonObject& object) {
    // The wrapper is recognised only when "data" is the sole key and holds a string. Invalid
    // base64 falls through and comes back as a map instead of as partly decoded bytes.
    if (object.size() == 1 && object.value(dataKey).isString()) {
        auto decoded = QByteArray::fromBase64Encoding(object.value(dataKey).toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            return *decoded;
    }
    return object.toVariantMap(); // not data: a value of a type no reader accepts
}

QVariant listFromArray(const QJsonArray& array) {
    QStringList strings;
    for (const auto& element : array) {
        // One element of another type turns the whole result into a variant list: ["a", 1] is no
        // string list, while [] gives an empty one.
        if (!element.isString())
            return array.toVariantList(); // not a string list: a type no reader accepts
        strings.append(element.toString());
    }
    return strings;
}

QVariant fromJson(const QJsonValue& json) {
    switch (json.type()) {
    case QJsonValue::Array:
        return listFromArray(json.toArray());
    case QJsonValue::Object:
        return dataFromObject(json.toObject());
    case QJsonValue::Null:
        // A stored null gives a valid QVariant holding nullptr, which keeps it distinct from an
        // absent key, whose Undefined gives an invalid QVariant.
        return QVariant::fromValue(nullptr);
    case QJsonValue::Undefined:
        return {};
    default:
        // strings, Booleans, integers (qlonglong) and numbers with a fraction (double)
        return json.toVariant();
    }
}

std::optional<QJsonValue> toJson(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString:
        return QJsonValue(value.toString());
    case QMetaType::Bool:
        return QJsonValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return QJsonValue(value.toLongLong());
    case QMetaType::QStringList:
        return QJsonValue(QJsonArray::fromStringList(value.toStringList()));
    case QMetaType::QByteArray:
        return QJsonObject{{dataKey, QString::fromLatin1(value.toByteArray().toBase64())}};
    default:
        // Types not listed, double among them, are refused here, although fromJson can return a
        // double found in the file.
        return std::nullopt;
    }
}

constexpr int maximumDamagedCopies = 1000;

// What the file held when it was read.
struct Contents {
    enum class State {
        read,      // absent (an empty object), or one JSON object
        damaged,   // read, and not one JSON object
        unopenable // there, or not known to be absent, and not readable
    };
    State state = State::read;
    QJsonObject object;
};

bool isAbsent(const QString& path) {
    std::error_code error;
    // The overload with an error code does not throw. A path that cannot be examined, for example
    // because its folder denies access, has a type other than not_found and so does not count as
    // absent.
    return std::filesystem::status(QFile::encodeName(path).toStdString(), error).type() ==
           std::filesystem::file_type::not_found;
}

Contents unopenable(const QFile& file) {
    qCWarning(lcSettings).noquote()
        << QStringLiteral("Fichier de réglages impossible à lire (%1), laissé tel quel ; réglages "
                          "par défaut, aucune modification enregistrée : %2")
               .arg(file.errorString(), file.fileName());
    return {Contents::State::unopenable, {}};
}

Contents readContents(const QString& path) {
    QFile file(path);
    // A file that cannot be opened (its permissions, a folder in its place) may hold every
    // setting intact: only what was read decides that a file is damaged.
    if (!file.open(QIODevice::ReadOnly))
        return isAbsent(path) ? Contents() : unopenable(file);
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure, so the error is checked before parsing: a
    // truncated read would otherwise pass for a damaged file and be renamed.
    if (file.error() != QFileDevice::NoError)
        return unopenable(file);
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON whose top level is an array counts as damaged too, as does an empty file.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcSettings) << "Fichier de réglages illisible, mis de côté à la première "
                                 "modification :"
                              << path;
        return {Contents::State::damaged, {}};
    }
    return {Contents::State::read, document.object()};
}

// "defaults.damaged.json", then "defaults.damaged-2.json", "defaults.damaged-3.json"...
QString damagedCopyPath(const QString& path, int copy) {
    const QFileInfo info(path);
    // Only the last suffix is split off, so "my.settings.json" becomes "my.settings.damaged.json".
    QString name = info.completeBaseName() + QStringLiteral(".damaged");
    if (copy > 1)
        name += QLatin1Char('-') + QString::number(copy);
    if (!info.suffix().isEmpty())
        name += QLatin1Char('.') + info.suffix();
    return info.dir().filePath(name);
}

} // namespace

UserDefaultsFile::UserDefaultsFile(QString path)
    : m_path(std::move(path)) {
    Contents contents = readContents(m_path);
    m_damagedFileInPlace = contents.state == Contents::State::damaged;
    m_unopenableFileInPlace = contents.state == Contents::State::unopenable;
    m_object = std::move(contents.object);
}

QVariant UserDefaultsFile::value(const QString& key) const {
    return fromJson(m_object.value(key));
}

void UserDefaultsFile::setValue(const QString& key, const QVariant& value) {
    const auto json = toJson(value);
    if (!json) {
        qCWarning(lcSettings) << "Type de réglage non pris en charge pour" << key
                              << value.typeName();
        return;
    }
    // Storing an equal value again touches no file.
    if (m_object.contains(key) && m_object.value(key) == *json)
        return;
    m_object.insert(key, *json);
    write();
}

void UserDefaultsFile::remove(const QString& key) {
    // A damaged file reads as empty, so removing a key before anything has been set stops here and
    // does not move that file.
    if (!m_object.contains(key))
        return;
    m_object.remove(key);
    write();
}

QString UserDefaultsFile::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + QLatin1String(Identity::bundleIdentifier) +
           QStringLiteral("/defaults.json");
}

bool UserDefaultsFile::setDamagedFileAside() {
    for (int copy = 1; copy <= maximumDamagedCopies; ++copy) {
        const QString target = damagedCopyPath(m_path, copy);
        // Renaming never replaces an existing file, so an earlier copy is never lost.
        if (QFile::rename(m_path, target)) {
            qCWarning(lcSettings) << "Fichier de réglages illisible mis de côté :" << target;
            return true;
        }
        // A failed rename with no file at the target has another cause than a taken name, such as
        // a read-only folder, so higher numbers are not tried.
        if (!QFileInfo::exists(target))
            break;
    }
    qCWarning(lcSettings) << "Fichier de réglages illisible impossible à mettre de côté, "
                             "réglages non enregistrés :"
                          << m_path;
    return false;
}

void UserDefaultsFile::write() {
    // Whatever the file holds would be lost under a write.
    if (m_unopenableFileInPlace)
        return;
    // The rename has to come before the save, whose commit would replace the damaged file. If it
    // fails, the flag stays set, the change lives in memory, and the next change tries the rename
    // again.
    if (m_damagedFileInPlace) {
        if (!setDamagedFileAside())
            return;
        m_damagedFileInPlace = false;
    }
    // QSaveFile does not create missing folders, so they are made first.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    // The conditions run in order and stop at the first failure. The data goes to a temporary file
    // that takes the real name only in commit(), so a failed open or write leaves the previous
    // settings file as it was.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(m_object).toJson(QJsonDocument::Compact)) < 0 || !file.commit())
        qCWarning(lcSettings) << "Écriture des réglages impossible :" << file.errorString();
}
