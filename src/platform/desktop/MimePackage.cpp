/*
 * Converts between TMimeGlobs and shared-mime-info package XML. MimePackageText writes one
 * mime-type element per map key in key order, with a glob element per pattern. MimePackageGlobs
 * reads such text back, skipping elements it does not use. MergedGlobs adds patterns to an
 * existing map, with each pattern once per type.
 */
#include "platform/desktop/MimePackage.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace vz {
namespace {

const QString kNamespace = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");

} // namespace

QString MimePackageText(const TMimeGlobs& globs) {
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    // Declaring the namespace as default lets the elements be written without a prefix.
    xml.writeDefaultNamespace(kNamespace);
    xml.writeStartElement(kNamespace, QStringLiteral("mime-info"));
    for (auto type = globs.begin(); type != globs.end(); ++type) {
        xml.writeStartElement(kNamespace, QStringLiteral("mime-type"));
        xml.writeAttribute(QStringLiteral("type"), type.key());
        for (const QString& pattern : type.value()) {
            xml.writeStartElement(kNamespace, QStringLiteral("glob"));
            xml.writeAttribute(QStringLiteral("pattern"), pattern);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

TMimeGlobs MimePackageGlobs(const QString& text) {
    TMimeGlobs globs;
    QXmlStreamReader xml(text);
    QString type;
    while (!xml.atEnd()) {
        // After a parse error atEnd turns true, so malformed text yields the globs read up to that
        // point; empty text yields none.
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        // Names are compared without their namespace, so the element names match whatever
        // namespace the package uses.
        if (xml.name() == QLatin1String("mime-type")) {
            // A glob belongs to the last mime-type start seen; a mime-type without a type
            // attribute leaves type empty, so its globs are skipped.
            type = xml.attributes().value(QStringLiteral("type")).toString();
        } else if (xml.name() == QLatin1String("glob") && !type.isEmpty()) {
            const QString pattern = xml.attributes().value(QStringLiteral("pattern")).toString();
            // Empty and repeated patterns of a type are dropped.
            if (!pattern.isEmpty() && !globs[type].contains(pattern)) globs[type] << pattern;
        }
    }
    return globs;
}

TMimeGlobs MergedGlobs(TMimeGlobs globs, const TMimeGlobs& more) {
    for (auto type = more.begin(); type != more.end(); ++type)
        for (const QString& pattern : type.value())
            if (!globs[type.key()].contains(pattern)) globs[type.key()] << pattern;
    return globs;
}

} // namespace vz
