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

namespace {

const QString dataKey = QStringLiteral("data");

QVariant dataFromObject(const QJsonObject& object) {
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
        return std::nullopt;
    }
}

QJsonObject readObject(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcSettings) << "Fichier de réglages illisible, ignoré :" << path;
        return {};
    }
    return document.object();
}

} // namespace

UserDefaultsFile::UserDefaultsFile(QString path)
    : m_path(std::move(path))
    , m_object(readObject(m_path)) {}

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
    if (m_object.contains(key) && m_object.value(key) == *json)
        return;
    m_object.insert(key, *json);
    write();
}

void UserDefaultsFile::remove(const QString& key) {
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

void UserDefaultsFile::write() const {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(m_object).toJson(QJsonDocument::Compact)) < 0 || !file.commit())
        qCWarning(lcSettings) << "Écriture des réglages impossible :" << file.errorString();
}
