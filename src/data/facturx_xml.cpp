/*
 * Writes an issued invoice or credit note as a Cross Industry Invoice XML document under the EN
 * 16931 guideline. CiiWriter wraps a QXmlStreamWriter over the output bytes and gives one call for
 * each recurring shape: text, amount, date, address and identifier. The free functions write the
 * line items, then the parties, the delivery and the settlement, each opening and closing its own
 * elements. Elements come out in call order, so the order of calls is the document's order, and
 * every ouvrir needs its fermer.
 */
#include "facturx_xml.h"

#include <QXmlStreamWriter>

namespace {

constexpr auto rsm = "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100";
constexpr auto ram = "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100";
constexpr auto udt = "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100";

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// The document's elements, written with the namespaces' usual prefixes.
class CiiWriter {
public:
    // Indented by one space per level; the writer appends to sortie, which the caller owns and
    // must keep alive.
    explicit CiiWriter(QByteArray& sortie) : x_(&sortie) {
        x_.setAutoFormatting(true);
        x_.setAutoFormattingIndent(1);
    }
    QXmlStreamWriter& xml() { return x_; }

    // Elements take a namespace URI; the prefix that appears is the one facturx_xml declares on
    // the root.
    void ouvrir(const char* ns, const char* nom) { x_.writeStartElement(ns, nom); }
    void fermer() { x_.writeEndElement(); }
    void texte(const char* ns, const char* nom, const QString& valeur) {
        x_.writeTextElement(ns, nom, valeur);
    }
    void ram_texte(const char* nom, const std::string& valeur) { texte(ram, nom, q(valeur)); }
    // An element with one identifying attribute (a currency, a scheme, a unit).
    void avec_attribut(const char* nom, const char* attribut, const QString& valeur_attribut,
                       const QString& valeur) {
        ouvrir(ram, nom);
        x_.writeAttribute(attribut, valeur_attribut);
        x_.writeCharacters(valeur);
        fermer();
    }
    // Amounts go out in their canonique form rather than the displayed texte form.
    void montant(const char* nom, Montant m) { ram_texte(nom, m.canonique()); }
    void montant_en_euros(const char* nom, Montant m) {
        // Only the total VAT carries its currency as an attribute; every other amount is written
        // bare.
        avec_attribut(nom, "currencyID", "EUR", q(m.canonique()));
    }
    void date(const char* nom, const QDate& jour) {
        ouvrir(ram, nom);
        ouvrir(udt, "DateTimeString");
        x_.writeAttribute("format", "102");
        // Format 102 is the year, month and day run together, hence yyyyMMdd.
        x_.writeCharacters(jour.toString("yyyyMMdd"));
        fermer();
        fermer();
    }
    void note(const std::string& contenu, const char* sujet) {
        ouvrir(ram, "IncludedNote");
        ram_texte("Content", contenu);
        texte(ram, "SubjectCode", sujet);
        fermer();
    }
    void adresse(const Adresse& a) {
        ouvrir(ram, "PostalTradeAddress");
        // The postcode, then the lines, then the town. An empty postcode or town is left out,
        // lines past the third are dropped, and the country is always written.
        if (!a.code_postal.empty()) ram_texte("PostcodeCode", a.code_postal);
        const char* lignes[] = {"LineOne", "LineTwo", "LineThree"};
        for (std::size_t i = 0; i < a.lignes.size() && i < 3; ++i)
            ram_texte(lignes[i], a.lignes[i]);
        if (!a.ville.empty()) ram_texte("CityName", a.ville);
        ram_texte("CountryID", a.pays);
        fermer();
    }
    void siren(const std::string& numero) {
        // An empty number writes nothing at all, so a private buyer gets no such element.
        if (numero.empty()) return;
        ouvrir(ram, "SpecifiedLegalOrganization");
        avec_attribut("ID", "schemeID", "0002", q(numero));
        fermer();
    }
    void numero_tva(const std::string& numero) {
        if (numero.empty()) return;
        ouvrir(ram, "SpecifiedTaxRegistration");
        avec_attribut("ID", "schemeID", "VA", q(numero));
        fermer();
    }
    // A rate's category: S (standard) for a positive rate, Z (zero rated) for 0 %.
    void categorie(Taux taux) {
        texte(ram, "CategoryCode", taux == Taux() ? "Z" : "S");
        ram_texte("RateApplicablePercent", taux.canonique());
    }

private:
    QXmlStreamWriter x_;
};

void ligne(CiiWriter& w, const LigneFacturee& l, int numero) {
    // One line item: its number, its product, its net unit price, the billed quantity with its
    // unit code, the VAT rate and the line's amount before tax as billed.
    w.ouvrir(ram, "IncludedSupplyChainTradeLineItem");
    w.ouvrir(ram, "AssociatedDocumentLineDocument");
    w.texte(ram, "LineID", QString::number(numero));
    w.fermer();
    w.ouvrir(ram, "SpecifiedTradeProduct");
    if (!l.code.empty()) w.ram_texte("SellerAssignedID", l.code);
    w.ram_texte("Name", l.libelle);
    w.fermer();
    w.ouvrir(ram, "SpecifiedLineTradeAgreement");
    w.ouvrir(ram, "NetPriceProductTradePrice");
    w.montant("ChargeAmount", l.prix_unitaire_ht);
    w.fermer();
    w.fermer();
    w.ouvrir(ram, "SpecifiedLineTradeDelivery");
    w.avec_attribut("BilledQuantity", "unitCode", code_unite(l.unite), q(l.quantite.canonique()));
    w.fermer();
    w.ouvrir(ram, "SpecifiedLineTradeSettlement");
    w.ouvrir(ram, "ApplicableTradeTax");
    w.texte(ram, "TypeCode", "VAT");
    w.categorie(l.taux);
    w.fermer();
    w.ouvrir(ram, "SpecifiedTradeSettlementLineMonetarySummation");
    w.montant("LineTotalAmount", l.montant_ht);
    w.fermer();
    w.fermer();
    w.fermer();
}

void accord(CiiWriter& w, const FactureEmise& f) {
    const Vendeur& v = f.vendeur;
    w.ouvrir(ram, "ApplicableHeaderTradeAgreement");
    w.ouvrir(ram, "SellerTradeParty");
    w.ram_texte("Name", v.raison_sociale);
    w.ram_texte("Description", mention_vendeur(v));
    // The seller's SIREN is the first nine digits of its SIRET; the buyer's is stored as it is.
    w.siren(v.siret.substr(0, 9));
    w.adresse(v.adresse);
    w.numero_tva(v.tva_intracom);
    w.fermer();
    const Acheteur& a = f.acheteur;
    w.ouvrir(ram, "BuyerTradeParty");
    w.ram_texte("Name", a.nom);
    w.siren(a.siren);
    w.adresse(a.adresse);
    w.numero_tva(a.tva_intracom);
    w.fermer();
    w.fermer();
}

void livraison(CiiWriter& w, const FactureEmise& f) {
    w.ouvrir(ram, "ApplicableHeaderTradeDelivery");
    // The delivery element is always written, but the site's party only when the site has a street
    // line or a town.
    if (!f.site.lignes.empty() || !f.site.ville.empty()) {
        w.ouvrir(ram, "ShipToTradeParty");
        w.adresse(f.site);
        w.fermer();
    }
    w.fermer();
}

void reglement(CiiWriter& w, const FactureEmise& f) {
    w.ouvrir(ram, "ApplicableHeaderTradeSettlement");
    w.texte(ram, "InvoiceCurrencyCode", "EUR");
    // One tax breakdown per rate, with its base and its VAT, as calculer_tva grouped them.
    for (const BaseTva& base : f.totaux.par_taux) {
        w.ouvrir(ram, "ApplicableTradeTax");
        w.montant("CalculatedAmount", base.tva);
        w.texte(ram, "TypeCode", "VAT");
        w.montant("BasisAmount", base.base);
        w.categorie(base.taux);
        w.fermer();
    }
    w.ouvrir(ram, "SpecifiedTradePaymentTerms");
    if (!f.conditions_paiement.empty()) w.ram_texte("Description", f.conditions_paiement);
    // An unset due date is left out rather than written as an invalid date.
    if (f.date_echeance.isValid()) w.date("DueDateDateTime", f.date_echeance);
    w.fermer();
    w.ouvrir(ram, "SpecifiedTradeSettlementHeaderMonetarySummation");
    // With no document-level allowance or charge written, the line total and the tax basis are
    // both the total before tax; with no prepayment, the amount due is the total with tax.
    w.montant("LineTotalAmount", f.totaux.ht);
    w.montant("TaxBasisTotalAmount", f.totaux.ht);
    w.montant_en_euros("TaxTotalAmount", f.totaux.tva);
    w.montant("GrandTotalAmount", f.totaux.ttc);
    w.montant("DuePayableAmount", f.totaux.ttc);
    w.fermer();
    // A credit note names the invoice it corrects.
    if (f.avoir()) {
        w.ouvrir(ram, "InvoiceReferencedDocument");
        w.ram_texte("IssuerAssignedID", f.facture_corrigee);
        w.fermer();
    }
    w.fermer();
}

} // namespace

const char* code_unite(const std::string& unite) {
    if (unite == "h") return "HUR";
    if (unite == "km") return "KMT";
    if (unite == "forfait") return "LS";
    // Hours, kilometres and flat rates have their own codes; any other unit, "u" included, gets
    // C62.
    return "C62";
}

QByteArray facturx_xml(const FactureEmise& f) {
    QByteArray sortie;
    CiiWriter w(sortie);
    QXmlStreamWriter& x = w.xml();
    x.writeStartDocument();
    // Declared before the root opens, so they sit on CrossIndustryInvoice and every element below
    // it is written with these prefixes.
    x.writeNamespace(rsm, "rsm");
    x.writeNamespace(ram, "ram");
    x.writeNamespace(udt, "udt");
    w.ouvrir(rsm, "CrossIndustryInvoice");

    w.ouvrir(rsm, "ExchangedDocumentContext");
    w.ouvrir(ram, "GuidelineSpecifiedDocumentContextParameter");
    // The identifier of the EN 16931 guideline.
    w.texte(ram, "ID", "urn:cen.eu:en16931:2017");
    w.fermer();
    w.fermer();

    w.ouvrir(rsm, "ExchangedDocument");
    w.ram_texte("ID", f.numero);
    // 380: commercial invoice; 381: credit note.
    w.texte(ram, "TypeCode", f.avoir() ? "381" : "380");
    w.date("IssueDateTime", f.date_emission);
    // The mentions the French law requires, with the subject codes of the French usage.
    w.note(mention_penalites(f.vendeur), "PMD");
    // The recovery fee is owed by business customers only, so a private buyer's document leaves it
    // out.
    if (f.acheteur.professionnel()) w.note(mention_indemnite(f.vendeur), "PMT");
    w.note(mention_escompte(), "AAB");
    w.fermer();

    w.ouvrir(rsm, "SupplyChainTradeTransaction");
    // Lines are numbered from 1, in their billed order.
    for (std::size_t i = 0; i < f.lignes.size(); ++i)
        ligne(w, f.lignes[i], int(i) + 1);
    accord(w, f);
    livraison(w, f);
    reglement(w, f);
    w.fermer();

    w.fermer();
    x.writeEndDocument();
    return sortie;
}
