#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What a Factur-X PDF says of itself, in its information dictionary and its XMP metadata alike (PDF/A
// requires both to agree).
struct MetadonneesPdf {
    QString titre;
    QString createur = "GESTINTERV";
    QDateTime creation = QDateTime::currentDateTime();
};

// Makes a Factur-X PDF/A-3b of a PDF/A-1b document (as QPdfWriter writes it: fonts embedded, an sRGB output
// intent): `xml` embedded as factur-x.xml, the data of the invoice the pages show (AFRelationship /Data),
// listed in the catalogue's /AF and its embedded files; the XMP metadata declaring PDF/A-3 level B and the
// Factur-X profile EN 16931, with the extension schema that PDF/A requires for the Factur-X properties.
// Throws std::runtime_error when `pdf` cannot be read.
QByteArray pdf_facturx(const QByteArray& pdf, const QByteArray& xml, const MetadonneesPdf& metadonnees);
