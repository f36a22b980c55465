/*
 * Writes a sample invoice and a sample credit note as Factur-X PDFs once, then checks them with
 * outside tools. qpdf checks the PDF/A-3 structure and the Factur-X metadata, and pdfdetach
 * extracts the embedded XML. The text extracted from the pages is searched for the legal mentions.
 * xmllint and the EN 16931 Schematron, run by Saxon, check the XML. Tests that see an XML save it
 * in xml_dir, and the slot declared last checks all of them at once, relying on QTest running
 * slots in declaration order.
 */
#include "document_readers.h"
#include "facture_exemple.h"
#include "facture_pdf.h"
#include "facturx_xml.h"
#include "file_write.h"
#include "regional_settings.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The XSD and the Schematron stylesheet are taken from the source tree.
const QString schema_dir = GESTINTERV_SOURCE_DIR "/tests/facturx";

struct Result {
    // -1 means the tool did not finish normally, and no check accepts it.
    int code = -1;
    QString output;
};

Result run(const QString& program, const QStringList& arguments, const QString& dir = {}) {
    QProcess process;
    // stderr is merged into the output, so a failing tool's message reaches the failure text.
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!dir.isEmpty()) process.setWorkingDirectory(dir);
    process.start(program, arguments);
    // A tool still running after five minutes, or one that crashed, gives the default -1 with no
    // output.
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit) return {};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

// Debian's Saxon HE, unless the environment names another copy.
QString saxon() {
    const QString jar = qEnvironmentVariable("SAXON_JAR");
    // The SAXON_JAR environment variable overrides the packaged jar.
    return jar.isEmpty() ? "/usr/share/java/Saxon-HE.jar" : jar;
}

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestFacturx : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Every XML to check against the schema and the business rules, checked at once (Java starts once).
    QTemporaryDir xml_dir;

    QString facture_pdf() const { return dir.filePath("facture.pdf"); }
    QString avoir_pdf() const { return dir.filePath("avoir.pdf"); }

    // The factur-x.xml that a PDF carries, as a receiver extracts it.
    QByteArray embedded_xml(const QString& pdf) {
        // The attachments are saved in a throwaway folder that is removed on return.
        QTemporaryDir out;
        // pdfdetach -saveall writes every attached file into the working directory under its name
        // in the PDF.
        const Result r = run("pdfdetach", {"-saveall", pdf}, out.path());
        if (r.code != 0) qWarning("pdfdetach: %s", qPrintable(r.output));
        // A PDF without factur-x.xml gives an empty array.
        return read(out.filePath("factur-x.xml"));
    }

private slots:
    // Runs once before the tests and writes both PDFs under French settings. Every later test
    // reads these files.
    void initTestCase() {
        set_regional(RegionalSettings::french());
        ecrire_facturx(facture_pdf(), facture_exemple());
        ecrire_facturx(avoir_pdf(), avoir_exemple());
    }

    void pdf_is_a_factur_x_pdf_a3() {
        for (const QString& pdf : {facture_pdf(), avoir_pdf()}) {
            const Result check = run("qpdf", {"--check", pdf});
            QVERIFY2(check.code == 0, qPrintable(check.output));
            // --qdf with object streams disabled leaves every dictionary as plain text, so the
            // markers below can be searched.
            const Result plain = run("qpdf", {"--qdf", "--object-streams=disable", pdf, "-"});
            QCOMPARE(plain.code, 0);
            // The markers are: PDF/A-3B in the XMP, the Factur-X document metadata, the XML
            // attached with relationship Data and type text/xml ('#2f' being '/'), a PDF/A output
            // intent, and embedded TrueType fonts.
            for (const char* expected :
                 {"<pdfaid:part>3</pdfaid:part>", "<pdfaid:conformance>B</pdfaid:conformance>",
                  "<fx:DocumentType>INVOICE</fx:DocumentType>",
                  "<fx:DocumentFileName>factur-x.xml</fx:DocumentFileName>", "<fx:Version>1.0</fx:Version>",
                  "<fx:ConformanceLevel>EN 16931</fx:ConformanceLevel>", "/AFRelationship /Data",
                  "/Subtype /text#2fxml", "/OutputIntents", "/S /GTS_PDFA1", "/FontFile2"})
                QVERIFY2(plain.output.contains(expected, Qt::CaseInsensitive), expected);
            // An /AF array holds exactly one object reference.
            QVERIFY(plain.output.contains(QRegularExpression(R"(/AF \[\s*\d+ 0 R\s*\])")));
            // What the PDF carries is the invoice's data, byte for byte.
            const QByteArray xml = embedded_xml(pdf);
            QVERIFY(!xml.isEmpty());
            // The attached bytes must equal what facturx_xml produces for the same sample.
            QCOMPARE(xml, facturx_xml(pdf == facture_pdf() ? facture_exemple() : avoir_exemple()));
            // Saved as facture.xml or avoir.xml for the schema test.
            write(xml_dir.filePath(QFileInfo(pdf).baseName() + ".xml"), xml);
        }
    }

    void document_shows_every_mandatory_mention() {
        // simplified collapses the spaces and line breaks of the extracted text, so each mention
        // is matched with single spaces.
        const QString facture = pdf_text(facture_pdf()).simplified();
        // The totals here are worked figures. HT is 95 + 21 + 68,25 + 36,99 + 0 = 221,24. VAT is
        // 4,20 + 16,33 (10 % of 163,25, rounded) + 2,03 = 22,56. TTC is therefore 243,80.
        for (const char* expected :
             {"Confort Rhône Maintenance",
              "24 rue Servient",
              "69003 Lyon",
              "Facture",
              "n° F2026-000123",
              "du 14/12/2026",
              "Boulangerie Garçon SARL",
              "3 place Bellecour",
              "Bâtiment B",
              "69002 Lyon",
              "SIREN 398765432",
              "FR47398765432",
              "12 rue de l'Église, 69001 Lyon",
              "Date d'échéance 13/01/2027",
              "Paiement à 30 jours",
              "ENT01 Entretien chaudière gaz 1 forfait 95,00 € 10 % 95,00 €",
              "DEP02 Déplacement 35 km 0,60 € 20 % 21,00 €",
              "MO01 Main-d'œuvre 1,5 h 45,50 € 10 % 68,25 €",
              "PIE07 Thermocouple 3 u 12,33 € 5,5 % 36,99 €",
              "DOC01 Attestation d'entretien 1 u 0,00 €",
              "20 % 21,00 € 4,20 €",
              "10 % 163,25 € 16,33 €",
              "5,5 % 36,99 € 2,03 €",
              "0,00 € 0,00 € Total HT",
              "Total HT 221,24 €",
              "Total TVA 22,56 €",
              "Total TTC 243,80 €",
              "À payer au plus tard le 13/01/2027",
              "Pas d'escompte pour paiement anticipé.",
              "pénalités au taux annuel de 12,15 %",
              "Indemnité forfaitaire pour frais de recouvrement en cas de retard de paiement : 40,00 €",
              "SARL au capital de 15000,00 €, RCS Lyon, SIRET 41234567800017",
              "N° TVA intracommunautaire FR33412345678",
              "page 1 / 1"})
            QVERIFY2(facture.contains(expected), expected);

        const QString avoir = pdf_text(avoir_pdf()).simplified();
        for (const char* expected :
             {"Avoir", "n° A2026-000004", "Facture corrigée n° F2026-000123", "Françoise Garçon",
              "Total HT 101,00 €", "Total TVA 10,70 €", "Total TTC de l'avoir 111,70 €",
              "Avoir à déduire de la facture n° F2026-000123 ou à rembourser au plus tard le 20/12/2026.",
              "Pas d'escompte pour paiement anticipé.", "pénalités au taux annuel de 12,15 %",
              "SIRET 41234567800017"})
            QVERIFY2(avoir.contains(expected), expected);
        // The fixed indemnity is owed by business customers only.
        QVERIFY(!avoir.contains("Indemnité forfaitaire"));
    }

    void long_invoice_keeps_its_totals_with_the_last_line() {
        FactureEmise f = facture_exemple();
        // lignes[3] is the thermocouple line, 36,99 € HT at 5,5 %.
        const auto ligne = f.lignes[3];
        f.lignes.assign(80, ligne);
        // For 80 lines, HT is 80 × 36,99 = 2959,20 and the 5,5 % VAT rounds to 162,76. That gives
        // 3121,96 TTC, the figure checked on the last page.
        f.totaux = calculer_tva(f.lignes);
        const QString path = dir.filePath("longue.pdf");
        ecrire_facturx(path, f);
        const int pages = pdf_pages(path);
        QVERIFY(pages >= 3);
        QVERIFY(pdf_text(path, pages).simplified().contains("Total TTC 3121,96 €"));
        // Page 2 is marked as a continuation.
        QVERIFY(pdf_text(path, 2).contains("(suite)"));
        // This third XML is why the last test expects three files.
        write(xml_dir.filePath("longue.xml"), embedded_xml(path));
    }

    void unwritable_path_throws_and_leaves_nothing() {
        const QString path = dir.filePath("absent/facture.pdf");
        // The missing folder makes the write fail with FileWriteError, and no partial PDF may
        // remain.
        QVERIFY_THROWS_EXCEPTION(FileWriteError, ecrire_facturx(path, facture_exemple()));
        QVERIFY(!QFile::exists(path));
    }

    // Last: the schema and the EN 16931 business rules, for every XML the other tests kept.
    void xml_passes_the_schema_and_the_business_rules() {
        const QStringList files = QDir(xml_dir.path()).entryList({"*.xml"});
        // The three files are facture, avoir and longue, saved by the earlier tests. Fewer means
        // one of those tests stopped first.
        QCOMPARE(files.size(), 3);
        for (const QString& file : files) {
            // xmllint --noout only validates against the XSD, one file at a time.
            const Result schema = run("xmllint", {"--noout", "--schema", schema_dir + "/Factur-X_EN16931.xsd",
                                                  xml_dir.filePath(file)});
            QVERIFY2(schema.code == 0, qPrintable(file + ": " + schema.output));
        }
        QTemporaryDir reports;
        // Saxon is given the whole folder with -s and writes one report per file, under the same
        // name, into the -o folder.
        const Result rules =
            run("java", {"-cp", saxon(), "net.sf.saxon.Transform", "-s:" + xml_dir.path(),
                         "-xsl:" + schema_dir + "/Factur-X_1.09_EN16931.xsl", "-o:" + reports.path()});
        QVERIFY2(rules.code == 0, qPrintable(rules.output));
        for (const QString& file : files) {
            const QString report = QString::fromUtf8(read(reports.filePath(file)));
            // A missing SVRL root means no report was written for this file.
            QVERIFY2(report.contains("svrl:schematron-output"), qPrintable(file));
            QStringList failed;
            // The lazy match takes, for each failed assertion, the text of its first svrl:text.
            const QRegularExpression failed_assert(R"(<svrl:failed-assert.*?<svrl:text>(.*?)</svrl:text>)",
                                                   QRegularExpression::DotMatchesEverythingOption);
            for (auto m = failed_assert.globalMatch(report); m.hasNext();)
                failed << m.next().captured(1).simplified();
            QVERIFY2(failed.isEmpty(), qPrintable(file + ": " + failed.join("\n")));
        }
    }
};

int main(int argc, char** argv) {
    // Set before the application object exists, so the offscreen platform is used and no display
    // is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object is built here rather than by a test macro, so the platform can be
    // chosen first.
    QGuiApplication app(argc, argv);
    TestFacturx test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_facturx.moc"
