/*
 * Turns an existing PDF into a Factur-X PDF/A-3. It loads the PDF into qpdf in memory, embeds the
 * XML invoice as a file listed in the catalogue's /AF, replaces the catalogue's XMP metadata
 * stream and rewrites the information dictionary. The helpers above pdf_facturx build the pieces:
 * the two date syntaxes, the extension schema's property list and the XMP packet. They all work
 * from one MetadonneesPdf, so its creation time gives the same instant to every date field. The
 * finished document is written back to memory.
 */
#include "pdf_facturx.h"

// qpdf's own smart pointer is on its way out: std::shared_ptr only.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

// The XMP packet writes this same name literally in fx:DocumentFileName, so the two must change
// together.
constexpr auto nom_fichier = "factur-x.xml";

// A time's offset from UTC, with `separator` between hours and minutes: "+01:00".
QString decalage(const QDateTime& t, const QString& separator) {
    // offsetFromUtc is in seconds. Hours and minutes then come from one signed minute count, with
    // the sign taken apart so that std::abs covers both. For example, -5400 s gives -90 min, which
    // becomes "-01:30" with ":" as the separator.
    const int minutes = t.offsetFromUtc() / 60;
    return QString("%1%2%3%4")
        .arg(minutes < 0 ? "-" : "+")
        .arg(std::abs(minutes) / 60, 2, 10, QChar('0'))
        .arg(separator)
        .arg(std::abs(minutes) % 60, 2, 10, QChar('0'));
}

// A date as PDF dictionaries write it (D:20261214183000+01'00'), and as XMP does (2026-12-14T18:30:00+01:00):
// PDF/A requires both to name the same instant.
std::string date_pdf(const QDateTime& t) {
    // The quoted 'D:' is a Qt format literal. The offset, with an apostrophe as its separator plus
    // a closing apostrophe, ends as +01'00'.
    return (t.toString("'D:'yyyyMMddHHmmss") + decalage(t, "'") + "'").toStdString();
}

QString date_xmp(const QDateTime& t) {
    return t.toString("yyyy-MM-ddTHH:mm:ss") + decalage(t, ":");
}

// The Factur-X properties, as the extension schema's description lists them.
QString proprietes_fx() {
    const char* const proprietes[][2] = {
        {"DocumentFileName", "The name of the embedded XML document"},
        {"DocumentType", "The type of the hybrid document in capital letters, e.g. INVOICE or ORDER"},
        {"Version", "The actual version of the standard applying to the embedded XML document"},
        {"ConformanceLevel", "The conformance level of the embedded XML document"}};
    QString liste;
    // Each name/description pair becomes one rdf:li of the schema's rdf:Seq, filled in order by
    // arg(nom, description).
    for (const auto& [nom, description] : proprietes)
        liste += QString(R"(
        <rdf:li rdf:parseType="Resource">
         <pdfaProperty:name>%1</pdfaProperty:name>
         <pdfaProperty:valueType>Text</pdfaProperty:valueType>
         <pdfaProperty:category>external</pdfaProperty:category>
         <pdfaProperty:description>%2</pdfaProperty:description>
        </rdf:li>)")
                     .arg(nom, description);
    return liste;
}

// The XMP packet: the PDF/A identification, the document's description (as in its information dictionary),
// and the Factur-X properties with their schema's description.
std::string xmp(const MetadonneesPdf& m) {
    // One date fills both CreateDate and ModifyDate (%4 twice), as the information dictionary
    // gives /CreationDate and /ModDate the same value.
    const QString date = date_xmp(m.creation);
    // %1 is U+FEFF, the mark the xpacket begin attribute carries. Title and creator are escaped so
    // that an & or < in them keeps the XML well formed. %3 serves CreatorTool and Producer alike,
    // matching /Creator and /Producer below. The multi-argument arg substitutes everything at
    // once, so a % in the title is not taken for a placeholder.
    return QString(R"(<?xpacket begin="%1" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
  <rdf:Description rdf:about="" xmlns:pdfaid="http://www.aiim.org/pdfa/ns/id/">
   <pdfaid:part>3</pdfaid:part>
   <pdfaid:conformance>B</pdfaid:conformance>
  </rdf:Description>
  <rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/">
   <dc:title><rdf:Alt><rdf:li xml:lang="x-default">%2</rdf:li></rdf:Alt></dc:title>
  </rdf:Description>
  <rdf:Description rdf:about="" xmlns:xmp="http://ns.adobe.com/xap/1.0/">
   <xmp:CreatorTool>%3</xmp:CreatorTool>
   <xmp:CreateDate>%4</xmp:CreateDate>
   <xmp:ModifyDate>%4</xmp:ModifyDate>
  </rdf:Description>
  <rdf:Description rdf:about="" xmlns:pdf="http://ns.adobe.com/pdf/1.3/">
   <pdf:Producer>%3</pdf:Producer>
  </rdf:Description>
  <rdf:Description rdf:about="" xmlns:fx="urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#">
   <fx:DocumentType>INVOICE</fx:DocumentType>
   <fx:DocumentFileName>factur-x.xml</fx:DocumentFileName>
   <fx:Version>1.0</fx:Version>
   <fx:ConformanceLevel>EN 16931</fx:ConformanceLevel>
  </rdf:Description>
  <rdf:Description rdf:about="" xmlns:pdfaExtension="http://www.aiim.org/pdfa/ns/extension/"
    xmlns:pdfaSchema="http://www.aiim.org/pdfa/ns/schema#" xmlns:pdfaProperty="http://www.aiim.org/pdfa/ns/property#">
   <pdfaExtension:schemas>
    <rdf:Bag>
     <rdf:li rdf:parseType="Resource">
      <pdfaSchema:schema>Factur-X PDFA Extension Schema</pdfaSchema:schema>
      <pdfaSchema:namespaceURI>urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#</pdfaSchema:namespaceURI>
      <pdfaSchema:prefix>fx</pdfaSchema:prefix>
      <pdfaSchema:property>
       <rdf:Seq>%5
       </rdf:Seq>
      </pdfaSchema:property>
     </rdf:li>
    </rdf:Bag>
   </pdfaExtension:schemas>
  </rdf:Description>
 </rdf:RDF>
</x:xmpmeta>
<?xpacket end="w"?>)")
        .arg(QChar(0xFEFF), m.titre.toHtmlEscaped(), m.createur.toHtmlEscaped(), date, proprietes_fx())
        .toStdString();
}

// A text string of a PDF dictionary, in UTF-16 when it needs more than PDFDocEncoding.
QPDFObjectHandle texte_pdf(const QString& texte) {
    return QPDFObjectHandle::newUnicodeString(texte.toStdString());
}

} // namespace

QByteArray pdf_facturx(const QByteArray& pdf, const QByteArray& xml, const MetadonneesPdf& m) {
    QPDF document;
    // "facture" names the input in qpdf's messages; unreadable bytes throw here, before anything
    // is changed.
    document.processMemoryFile("facture", pdf.constData(), pdf.size());
    QPDFObjectHandle catalogue = document.getRoot();
    const std::string date = date_pdf(m.creation);

    // The embedded stream carries the XML bytes, dated with the same instant as the metadata.
    auto flux = QPDFEFStreamObjectHelper::createEFStream(document, xml.toStdString());
    flux.setSubtype("text/xml").setCreationDate(date).setModDate(date);
    auto fichier = QPDFFileSpecObjectHelper::createFileSpec(document, nom_fichier, flux);
    fichier.setDescription("Factur-X");
    QPDFObjectHandle piece_jointe = fichier.getObjectHandle();
    // The file specification itself carries /AFRelationship, and this same object is what /AF
    // lists.
    piece_jointe.replaceKey("/AFRelationship", QPDFObjectHandle::newName("/Data"));
    // Filed under nom_fichier in the catalogue's embedded files, taking the place of any entry of
    // that name.
    QPDFEmbeddedFileDocumentHelper(document).replaceEmbeddedFile(nom_fichier, fichier);
    catalogue.replaceKey("/AF", QPDFObjectHandle::newArray({piece_jointe}));

    QPDFObjectHandle metadonnees = document.newStream(xmp(m));
    metadonnees.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
    metadonnees.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
    // Replacing /Metadata drops the catalogue's reference to any earlier metadata stream.
    catalogue.replaceKey("/Metadata", metadonnees);

    // The source may have no /Info. A new indirect dictionary is then created and linked from the
    // trailer, so the keys below always land somewhere.
    QPDFObjectHandle info = document.getTrailer().getKey("/Info");
    if (!info.isDictionary()) {
        info = document.makeIndirectObject(QPDFObjectHandle::newDictionary());
        document.getTrailer().replaceKey("/Info", info);
    }
    info.replaceKey("/Title", texte_pdf(m.titre));
    info.replaceKey("/Creator", texte_pdf(m.createur));
    info.replaceKey("/Producer", texte_pdf(m.createur));
    // date_pdf gives ASCII only, so a plain string serves here where titles need texte_pdf.
    info.replaceKey("/CreationDate", QPDFObjectHandle::newString(date));
    info.replaceKey("/ModDate", QPDFObjectHandle::newString(date));

    QPDFWriter sortie(document);
    sortie.setOutputMemory();
    // PDF/A-3 is a profile of PDF 1.7.
    sortie.setMinimumPDFVersion("1.7");
    sortie.write();
    const std::shared_ptr<Buffer> octets = sortie.getBufferSharedPointer();
    // The QByteArray copies the written bytes, so the buffer may go with octets.
    return QByteArray(reinterpret_cast<const char*>(octets->getBuffer()), qsizetype(octets->getSize()));
}
