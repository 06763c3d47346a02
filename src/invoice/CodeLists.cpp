// The smaller code lists (document types, units, payment means, VAT categories)
// with their names in English, Dutch, French and German, and the lookups over
// every list. The country and currency lists are in CountryNames.cpp and
// CurrencyNames.cpp. Every table is ordered by code (byte order).

#include "invoice/CodeLists.h"

#include <algorithm>
#include <array>

namespace kivora {

namespace {

// UNTDID 1001: the invoice and credit note types EN 16931 allows. 380 and 381
// carry the plain names a reader expects on a document ("Invoice", "Credit note").
constexpr std::array<CodeName, 62> kDocumentTypes{{
    {"102", "Tax notification", "Belastingaanslag", "Avis d'imposition", "Steuerbescheid"},
    {"130", "Invoicing data sheet", "Factureringsgegevensblad", "Fiche de données de facturation", "Rechnungsdatenblatt"},
    {"202", "Direct payment valuation", "Waardering voor rechtstreekse betaling", "Évaluation pour paiement direct", "Bewertung für Direktzahlung"},
    {"203", "Provisional payment valuation", "Voorlopige betalingswaardering", "Évaluation de paiement provisoire", "Vorläufige Zahlungsbewertung"},
    {"204", "Payment valuation", "Betalingswaardering", "Évaluation de paiement", "Zahlungsbewertung"},
    {"211", "Interim application for payment", "Tussentijds betalingsverzoek", "Demande de paiement intermédiaire", "Antrag auf Abschlagszahlung"},
    {"218", "Final payment request based on completion of work", "Verzoek om eindbetaling na voltooiing van het werk", "Demande de paiement final après achèvement des travaux", "Schlusszahlungsanforderung nach Fertigstellung der Arbeiten"},
    {"219", "Payment request for completed units", "Betalingsverzoek voor voltooide eenheden", "Demande de paiement pour unités achevées", "Zahlungsanforderung für fertiggestellte Einheiten"},
    {"261", "Self-billed credit note", "Creditnota in autofacturatie", "Avoir autofacturé", "Selbst ausgestellte Gutschrift"},
    {"262", "Consolidated credit note - goods and services", "Verzamelcreditnota - goederen en diensten", "Avoir récapitulatif - biens et services", "Sammelgutschrift - Waren und Dienstleistungen"},
    {"295", "Price variation invoice", "Factuur voor prijsherziening", "Facture de révision de prix", "Preisänderungsrechnung"},
    {"296", "Credit note for price variation", "Creditnota voor prijsherziening", "Avoir pour révision de prix", "Gutschrift für Preisänderung"},
    {"308", "Delcredere credit note", "Delcredere-creditnota", "Avoir ducroire", "Delkredere-Gutschrift"},
    {"325", "Proforma invoice", "Pro-formafactuur", "Facture pro forma", "Proformarechnung"},
    {"326", "Partial invoice", "Deelfactuur", "Facture partielle", "Teilrechnung"},
    {"331", "Commercial invoice which includes a packing list", "Handelsfactuur met paklijst", "Facture commerciale avec liste de colisage", "Handelsrechnung mit Packliste"},
    {"380", "Invoice", "Factuur", "Facture", "Rechnung"},
    {"381", "Credit note", "Creditnota", "Avoir", "Gutschrift"},
    {"382", "Commission note", "Commissienota", "Note de commission", "Provisionsabrechnung"},
    {"383", "Debit note", "Debetnota", "Note de débit", "Belastungsanzeige"},
    {"384", "Corrected invoice", "Gecorrigeerde factuur", "Facture rectificative", "Korrigierte Rechnung"},
    {"385", "Consolidated invoice", "Verzamelfactuur", "Facture récapitulative", "Sammelrechnung"},
    {"386", "Prepayment invoice", "Voorschotfactuur", "Facture d'acompte", "Vorauszahlungsrechnung"},
    {"387", "Hire invoice", "Huurfactuur", "Facture de location", "Mietrechnung"},
    {"388", "Tax invoice", "Btw-factuur", "Facture fiscale", "Steuerrechnung"},
    {"389", "Self-billed invoice", "Factuur in autofacturatie", "Autofacture", "Selbst ausgestellte Rechnung"},
    {"390", "Delcredere invoice", "Delcrederefactuur", "Facture ducroire", "Delkredere-Rechnung"},
    {"393", "Factored invoice", "Gefactoreerde factuur", "Facture affacturée", "Factoring-Rechnung"},
    {"394", "Lease invoice", "Leasingfactuur", "Facture de crédit-bail", "Leasingrechnung"},
    {"395", "Consignment invoice", "Consignatiefactuur", "Facture de consignation", "Konsignationsrechnung"},
    {"396", "Factored credit note", "Gefactoreerde creditnota", "Avoir affacturé", "Factoring-Gutschrift"},
    {"420", "Optical character reading (OCR) payment credit note", "Creditnota voor OCR-betaling", "Avoir de paiement par lecture optique (OCR)", "Gutschrift für OCR-Zahlung"},
    {"456", "Debit advice", "Debetbericht", "Avis de débit", "Belastungsavis"},
    {"457", "Reversal of debit", "Terugboeking van een debet", "Contre-passation d'un débit", "Storno einer Belastung"},
    {"458", "Reversal of credit", "Terugboeking van een credit", "Contre-passation d'un crédit", "Storno einer Gutschrift"},
    {"471", "Self-billed corrective invoice", "Gecorrigeerde factuur in autofacturatie", "Facture rectificative autofacturée", "Selbst ausgestellte Korrekturrechnung"},
    {"472", "Factored corrective invoice", "Gefactoreerde gecorrigeerde factuur", "Facture rectificative affacturée", "Factoring-Korrekturrechnung"},
    {"473", "Self-billed factored corrective invoice", "Gefactoreerde gecorrigeerde factuur in autofacturatie", "Facture rectificative autofacturée affacturée", "Selbst ausgestellte Factoring-Korrekturrechnung"},
    {"500", "Self-billed prepayment invoice", "Voorschotfactuur in autofacturatie", "Facture d'acompte autofacturée", "Selbst ausgestellte Vorauszahlungsrechnung"},
    {"501", "Self-billed factored invoice", "Gefactoreerde factuur in autofacturatie", "Facture autofacturée affacturée", "Selbst ausgestellte Factoring-Rechnung"},
    {"502", "Self-billed factored credit note", "Gefactoreerde creditnota in autofacturatie", "Avoir autofacturé affacturé", "Selbst ausgestellte Factoring-Gutschrift"},
    {"503", "Prepayment credit note", "Creditnota op een voorschotfactuur", "Avoir sur facture d'acompte", "Gutschrift zu einer Vorauszahlungsrechnung"},
    {"527", "Self-billed debit note", "Debetnota in autofacturatie", "Note de débit autofacturée", "Selbst ausgestellte Belastungsanzeige"},
    {"532", "Forwarder's credit note", "Creditnota van de expediteur", "Avoir du transitaire", "Spediteurgutschrift"},
    {"553", "Forwarder's invoice discrepancy report", "Afwijkingsrapport bij een expediteursfactuur", "Rapport d'écarts sur facture du transitaire", "Abweichungsbericht zur Spediteurrechnung"},
    {"575", "Insurer's invoice", "Factuur van de verzekeraar", "Facture de l'assureur", "Versichererrechnung"},
    {"623", "Forwarder's invoice", "Factuur van de expediteur", "Facture du transitaire", "Spediteurrechnung"},
    {"633", "Port charges documents", "Havengelddocumenten", "Documents de droits portuaires", "Hafengebührenbelege"},
    {"71", "Request for payment", "Betalingsverzoek", "Demande de paiement", "Zahlungsaufforderung"},
    {"751", "Invoice information for accounting purposes", "Factuurgegevens voor de boekhouding", "Informations de facture à des fins comptables", "Rechnungsangaben für die Buchhaltung"},
    {"780", "Freight invoice", "Vrachtfactuur", "Facture de fret", "Frachtrechnung"},
    {"80", "Debit note related to goods or services", "Debetnota voor goederen of diensten", "Note de débit relative à des biens ou services", "Belastungsanzeige für Waren oder Dienstleistungen"},
    {"81", "Credit note related to goods or services", "Creditnota voor goederen of diensten", "Avoir relatif à des biens ou services", "Gutschrift für Waren oder Dienstleistungen"},
    {"817", "Claim notification", "Schademelding", "Déclaration de sinistre", "Schadensmeldung"},
    {"82", "Metered services invoice", "Factuur voor gemeten verbruik", "Facture de services au compteur", "Verbrauchsabrechnung"},
    {"83", "Credit note related to financial adjustments", "Creditnota voor financiële aanpassingen", "Avoir relatif à des ajustements financiers", "Gutschrift für finanzielle Anpassungen"},
    {"84", "Debit note related to financial adjustments", "Debetnota voor financiële aanpassingen", "Note de débit relative à des ajustements financiers", "Belastungsanzeige für finanzielle Anpassungen"},
    {"870", "Consular invoice", "Consulaire factuur", "Facture consulaire", "Konsulatsfaktura"},
    {"875", "Partial construction invoice", "Deelfactuur bouwwerken", "Facture partielle de travaux", "Abschlagsrechnung Bauleistungen"},
    {"876", "Partial final construction invoice", "Gedeeltelijke eindfactuur bouwwerken", "Facture finale partielle de travaux", "Teilschlussrechnung Bauleistungen"},
    {"877", "Final construction invoice", "Eindfactuur bouwwerken", "Facture finale de travaux", "Schlussrechnung Bauleistungen"},
    {"935", "Customs invoice", "Douanefactuur", "Facture douanière", "Zollfaktura"},
}};

// UN/ECE Recommendation 20 units invoices use (PEPPOL's common ones among them)
// and the Recommendation 21 package codes (X + code).
constexpr std::array<CodeName, 84> kUnits{{
    {"10", "group", "groep", "groupe", "Gruppe"},
    {"2P", "kilobyte", "kilobyte", "kilooctet", "Kilobyte"},
    {"4L", "megabyte", "megabyte", "mégaoctet", "Megabyte"},
    {"ACT", "activity", "activiteit", "activité", "Aktivität"},
    {"AD", "byte", "byte", "octet", "Byte"},
    {"ANN", "year", "jaar", "an", "Jahr"},
    {"ARE", "are", "are", "are", "Ar"},
    {"C62", "unit", "stuk", "unité", "Stück"},
    {"CLT", "centilitre", "centiliter", "centilitre", "Zentiliter"},
    {"CMK", "square centimetre", "vierkante centimeter", "centimètre carré", "Quadratzentimeter"},
    {"CMQ", "cubic centimetre", "kubieke centimeter", "centimètre cube", "Kubikzentimeter"},
    {"CMT", "centimetre", "centimeter", "centimètre", "Zentimeter"},
    {"DAY", "day", "dag", "jour", "Tag"},
    {"DLT", "decilitre", "deciliter", "décilitre", "Deziliter"},
    {"DMT", "decimetre", "decimeter", "décimètre", "Dezimeter"},
    {"DTN", "decitonne", "deciton", "quintal", "Dezitonne"},
    {"DZN", "dozen", "dozijn", "douzaine", "Dutzend"},
    {"E34", "gigabyte", "gigabyte", "gigaoctet", "Gigabyte"},
    {"E35", "terabyte", "terabyte", "téraoctet", "Terabyte"},
    {"E48", "service unit", "diensteenheid", "unité de service", "Serviceeinheit"},
    {"E49", "working day", "werkdag", "jour ouvré", "Arbeitstag"},
    {"EA", "each", "per stuk", "chacun", "je Stück"},
    {"FOT", "foot", "voet", "pied", "Fuß"},
    {"GLL", "gallon (US)", "gallon (VS)", "gallon (US)", "Gallone (US)"},
    {"GRM", "gram", "gram", "gramme", "Gramm"},
    {"GRO", "gross", "gros", "grosse", "Gros"},
    {"GWH", "gigawatt hour", "gigawattuur", "gigawattheure", "Gigawattstunde"},
    {"H87", "piece", "stuk", "pièce", "Stück"},
    {"HAR", "hectare", "hectare", "hectare", "Hektar"},
    {"HLT", "hectolitre", "hectoliter", "hectolitre", "Hektoliter"},
    {"HUR", "hour", "uur", "heure", "Stunde"},
    {"INH", "inch", "inch", "pouce", "Zoll"},
    {"KGM", "kilogram", "kilogram", "kilogramme", "Kilogramm"},
    {"KMH", "kilometre per hour", "kilometer per uur", "kilomètre par heure", "Kilometer pro Stunde"},
    {"KMK", "square kilometre", "vierkante kilometer", "kilomètre carré", "Quadratkilometer"},
    {"KMT", "kilometre", "kilometer", "kilomètre", "Kilometer"},
    {"KWH", "kilowatt hour", "kilowattuur", "kilowattheure", "Kilowattstunde"},
    {"KWT", "kilowatt", "kilowatt", "kilowatt", "Kilowatt"},
    {"LBR", "pound", "pond (Engels)", "livre (anglaise)", "Pfund (englisch)"},
    {"LM", "linear metre", "strekkende meter", "mètre linéaire", "laufender Meter"},
    {"LS", "lump sum", "forfait", "forfait", "Pauschale"},
    {"LTR", "litre", "liter", "litre", "Liter"},
    {"MAW", "megawatt", "megawatt", "mégawatt", "Megawatt"},
    {"MGM", "milligram", "milligram", "milligramme", "Milligramm"},
    {"MIN", "minute", "minuut", "minute", "Minute"},
    {"MLT", "millilitre", "milliliter", "millilitre", "Milliliter"},
    {"MMT", "millimetre", "millimeter", "millimètre", "Millimeter"},
    {"MON", "month", "maand", "mois", "Monat"},
    {"MTK", "square metre", "vierkante meter", "mètre carré", "Quadratmeter"},
    {"MTQ", "cubic metre", "kubieke meter", "mètre cube", "Kubikmeter"},
    {"MTR", "metre", "meter", "mètre", "Meter"},
    {"MWH", "megawatt hour", "megawattuur", "mégawattheure", "Megawattstunde"},
    {"NAR", "number of articles", "aantal artikelen", "nombre d'articles", "Anzahl Artikel"},
    {"NIU", "number of international units", "aantal internationale eenheden", "nombre d'unités internationales", "Anzahl internationaler Einheiten"},
    {"NMP", "number of packs", "aantal verpakkingen", "nombre de paquets", "Anzahl Packungen"},
    {"NPR", "number of pairs", "aantal paren", "nombre de paires", "Anzahl Paare"},
    {"P1", "percent", "procent", "pour cent", "Prozent"},
    {"PR", "pair", "paar", "paire", "Paar"},
    {"QAN", "quarter (of a year)", "kwartaal", "trimestre", "Quartal"},
    {"SEC", "second", "seconde", "seconde", "Sekunde"},
    {"SET", "set", "set", "ensemble", "Satz"},
    {"SMI", "mile", "mijl", "mille", "Meile"},
    {"TNE", "tonne", "ton", "tonne", "Tonne"},
    {"WEE", "week", "week", "semaine", "Woche"},
    {"WHR", "watt hour", "wattuur", "wattheure", "Wattstunde"},
    {"WTT", "watt", "watt", "watt", "Watt"},
    {"XBA", "barrel", "vat", "tonneau", "Fass"},
    {"XBE", "bundle", "bundel", "botte", "Bündel"},
    {"XBG", "bag", "zak", "sac", "Beutel"},
    {"XBO", "bottle", "fles", "bouteille", "Flasche"},
    {"XBX", "box", "doos", "boîte", "Schachtel"},
    {"XCA", "can", "blik", "boîte métallique", "Dose"},
    {"XCR", "crate", "krat", "caisse", "Kiste"},
    {"XCT", "carton", "karton", "carton", "Karton"},
    {"XKG", "keg", "vaatje", "tonnelet", "Fässchen"},
    {"XPA", "packet", "pakje", "paquet", "Päckchen"},
    {"XPK", "package", "verpakking", "emballage", "Packung"},
    {"XPP", "piece (package)", "stuk (verpakking)", "pièce (emballage)", "Stück (Packstück)"},
    {"XPX", "pallet", "pallet", "palette", "Palette"},
    {"XRO", "roll", "rol", "rouleau", "Rolle"},
    {"XSA", "sack", "zak", "sac", "Sack"},
    {"XTU", "tube", "tube", "tube", "Tube"},
    {"YRD", "yard", "yard", "yard", "Yard"},
    {"ZZ", "mutually defined", "onderling overeengekomen", "défini d'un commun accord", "gegenseitig vereinbart"},
}};

// UNTDID 4461 payment means.
constexpr std::array<CodeName, 84> kPaymentMeans{{
    {"1", "Instrument not defined", "Instrument niet gedefinieerd", "Instrument non défini", "Instrument nicht definiert"},
    {"10", "In cash", "Contant", "En espèces", "Bar"},
    {"11", "ACH savings credit reversal", "ACH-terugboeking van een spaarcreditering", "Contre-passation d'un crédit d'épargne ACH", "ACH-Storno einer Spargutschrift"},
    {"12", "ACH savings debit reversal", "ACH-terugboeking van een spaardebitering", "Contre-passation d'un débit d'épargne ACH", "ACH-Storno einer Sparlastschrift"},
    {"13", "ACH savings credit", "ACH-spaarcreditering", "Crédit d'épargne ACH", "ACH-Spargutschrift"},
    {"14", "ACH savings debit", "ACH-spaardebitering", "Débit d'épargne ACH", "ACH-Sparlastschrift"},
    {"15", "Bookentry credit", "Creditering per boeking", "Crédit par inscription en compte", "Gutschrift durch Buchung"},
    {"16", "Bookentry debit", "Debitering per boeking", "Débit par inscription en compte", "Lastschrift durch Buchung"},
    {"17", "ACH demand cash concentration/disbursement (CCD) credit", "ACH-zichtcreditering (CCD)", "Crédit à vue ACH (CCD)", "ACH-Sichtgutschrift (CCD)"},
    {"18", "ACH demand cash concentration/disbursement (CCD) debit", "ACH-zichtdebitering (CCD)", "Débit à vue ACH (CCD)", "ACH-Sichtlastschrift (CCD)"},
    {"19", "ACH demand corporate trade payment (CTP) credit", "ACH-zichtcreditering (CTP)", "Crédit à vue ACH (CTP)", "ACH-Sichtgutschrift (CTP)"},
    {"2", "Automated clearing house credit", "ACH-creditering", "Crédit par chambre de compensation automatisée (ACH)", "ACH-Gutschrift"},
    {"20", "Cheque", "Cheque", "Chèque", "Scheck"},
    {"21", "Banker's draft", "Bankwissel", "Traite bancaire", "Bankwechsel"},
    {"22", "Certified banker's draft", "Gewaarmerkte bankwissel", "Traite bancaire certifiée", "Bestätigter Bankwechsel"},
    {"23", "Bank cheque (issued by a banking or similar establishment)", "Bankcheque", "Chèque de banque", "Bankscheck"},
    {"24", "Bill of exchange awaiting acceptance", "Wissel in afwachting van acceptatie", "Lettre de change en attente d'acceptation", "Wechsel vor der Annahme"},
    {"25", "Certified cheque", "Gewaarmerkte cheque", "Chèque certifié", "Bestätigter Scheck"},
    {"26", "Local cheque", "Lokale cheque", "Chèque local", "Ortsscheck"},
    {"27", "ACH demand corporate trade payment (CTP) debit", "ACH-zichtdebitering (CTP)", "Débit à vue ACH (CTP)", "ACH-Sichtlastschrift (CTP)"},
    {"28", "ACH demand corporate trade exchange (CTX) credit", "ACH-zichtcreditering (CTX)", "Crédit à vue ACH (CTX)", "ACH-Sichtgutschrift (CTX)"},
    {"29", "ACH demand corporate trade exchange (CTX) debit", "ACH-zichtdebitering (CTX)", "Débit à vue ACH (CTX)", "ACH-Sichtlastschrift (CTX)"},
    {"3", "Automated clearing house debit", "ACH-debitering", "Débit par chambre de compensation automatisée (ACH)", "ACH-Lastschrift"},
    {"30", "Credit transfer", "Overschrijving", "Virement", "Überweisung"},
    {"31", "Debit transfer", "Debetoverdracht", "Transfert de débit", "Lastschriftübertragung"},
    {"32", "ACH demand cash concentration/disbursement plus (CCD+) credit", "ACH-zichtcreditering (CCD+)", "Crédit à vue ACH (CCD+)", "ACH-Sichtgutschrift (CCD+)"},
    {"33", "ACH demand cash concentration/disbursement plus (CCD+) debit", "ACH-zichtdebitering (CCD+)", "Débit à vue ACH (CCD+)", "ACH-Sichtlastschrift (CCD+)"},
    {"34", "ACH prearranged payment and deposit (PPD)", "ACH-vooraf afgesproken betaling en storting (PPD)", "Paiement et dépôt préautorisés ACH (PPD)", "ACH-vorab vereinbarte Zahlung und Einzahlung (PPD)"},
    {"35", "ACH savings cash concentration/disbursement (CCD) credit", "ACH-spaarcreditering (CCD)", "Crédit d'épargne ACH (CCD)", "ACH-Spargutschrift (CCD)"},
    {"36", "ACH savings cash concentration/disbursement (CCD) debit", "ACH-spaardebitering (CCD)", "Débit d'épargne ACH (CCD)", "ACH-Sparlastschrift (CCD)"},
    {"37", "ACH savings corporate trade payment (CTP) credit", "ACH-spaarcreditering (CTP)", "Crédit d'épargne ACH (CTP)", "ACH-Spargutschrift (CTP)"},
    {"38", "ACH savings corporate trade payment (CTP) debit", "ACH-spaardebitering (CTP)", "Débit d'épargne ACH (CTP)", "ACH-Sparlastschrift (CTP)"},
    {"39", "ACH savings corporate trade exchange (CTX) credit", "ACH-spaarcreditering (CTX)", "Crédit d'épargne ACH (CTX)", "ACH-Spargutschrift (CTX)"},
    {"4", "ACH demand debit reversal", "ACH-terugboeking van een zichtdebitering", "Contre-passation d'un débit à vue ACH", "ACH-Storno einer Sichtlastschrift"},
    {"40", "ACH savings corporate trade exchange (CTX) debit", "ACH-spaardebitering (CTX)", "Débit d'épargne ACH (CTX)", "ACH-Sparlastschrift (CTX)"},
    {"41", "ACH savings cash concentration/disbursement plus (CCD+) credit", "ACH-spaarcreditering (CCD+)", "Crédit d'épargne ACH (CCD+)", "ACH-Spargutschrift (CCD+)"},
    {"42", "Payment to bank account", "Betaling op bankrekening", "Paiement sur compte bancaire", "Zahlung auf Bankkonto"},
    {"43", "ACH savings cash concentration/disbursement plus (CCD+) debit", "ACH-spaardebitering (CCD+)", "Débit d'épargne ACH (CCD+)", "ACH-Sparlastschrift (CCD+)"},
    {"44", "Accepted bill of exchange", "Geaccepteerde wissel", "Lettre de change acceptée", "Akzeptierter Wechsel"},
    {"45", "Referenced home-banking credit transfer", "Overschrijving via homebanking met referentie", "Virement par banque à domicile avec référence", "Homebanking-Überweisung mit Referenz"},
    {"46", "Interbank debit transfer", "Interbancaire debetoverdracht", "Transfert de débit interbancaire", "Interbanken-Lastschriftübertragung"},
    {"47", "Home-banking debit transfer", "Debetoverdracht via homebanking", "Transfert de débit par banque à domicile", "Homebanking-Lastschriftübertragung"},
    {"48", "Bank card", "Bankkaart", "Carte bancaire", "Bankkarte"},
    {"49", "Direct debit", "Domiciliëring", "Prélèvement", "Lastschrift"},
    {"5", "ACH demand credit reversal", "ACH-terugboeking van een zichtcreditering", "Contre-passation d'un crédit à vue ACH", "ACH-Storno einer Sichtgutschrift"},
    {"50", "Payment by postgiro", "Betaling per postgiro", "Paiement par virement postal", "Zahlung per Postgiro"},
    {"51", "FR, norme 6 97-Telereglement CFONB (French Organisation for Banking Standards) - Option A", "FR, norm 6 97 - Télérèglement CFONB, optie A", "FR, norme 6 97 - Télérèglement CFONB, option A", "FR, Norm 6 97 - Télérèglement CFONB, Option A"},
    {"52", "Urgent commercial payment", "Dringende handelsbetaling", "Paiement commercial urgent", "Dringende Handelszahlung"},
    {"53", "Urgent Treasury Payment", "Dringende treasurybetaling", "Paiement de trésorerie urgent", "Dringende Treasury-Zahlung"},
    {"54", "Credit card", "Kredietkaart", "Carte de crédit", "Kreditkarte"},
    {"55", "Debit card", "Debetkaart", "Carte de débit", "Debitkarte"},
    {"56", "Bankgiro", "Bankgiro", "Bankgiro", "Bankgiro"},
    {"57", "Standing agreement", "Doorlopende opdracht", "Accord permanent", "Dauerauftrag"},
    {"58", "SEPA credit transfer", "SEPA-overschrijving", "Virement SEPA", "SEPA-Überweisung"},
    {"59", "SEPA direct debit", "SEPA-domiciliëring", "Prélèvement SEPA", "SEPA-Lastschrift"},
    {"6", "ACH demand credit", "ACH-zichtcreditering", "Crédit à vue ACH", "ACH-Sichtgutschrift"},
    {"60", "Promissory note", "Orderbriefje", "Billet à ordre", "Eigenwechsel"},
    {"61", "Promissory note signed by the debtor", "Orderbriefje getekend door de schuldenaar", "Billet à ordre signé par le débiteur", "Eigenwechsel, vom Schuldner unterzeichnet"},
    {"62", "Promissory note signed by the debtor and endorsed by a bank", "Orderbriefje getekend door de schuldenaar en geëndosseerd door een bank", "Billet à ordre signé par le débiteur et endossé par une banque", "Eigenwechsel, vom Schuldner unterzeichnet und von einer Bank indossiert"},
    {"63", "Promissory note signed by the debtor and endorsed by a third party", "Orderbriefje getekend door de schuldenaar en geëndosseerd door een derde", "Billet à ordre signé par le débiteur et endossé par un tiers", "Eigenwechsel, vom Schuldner unterzeichnet und von einem Dritten indossiert"},
    {"64", "Promissory note signed by a bank", "Orderbriefje getekend door een bank", "Billet à ordre signé par une banque", "Eigenwechsel, von einer Bank unterzeichnet"},
    {"65", "Promissory note signed by a bank and endorsed by another bank", "Orderbriefje getekend door een bank en geëndosseerd door een andere bank", "Billet à ordre signé par une banque et endossé par une autre banque", "Eigenwechsel, von einer Bank unterzeichnet und von einer anderen Bank indossiert"},
    {"66", "Promissory note signed by a third party", "Orderbriefje getekend door een derde", "Billet à ordre signé par un tiers", "Eigenwechsel, von einem Dritten unterzeichnet"},
    {"67", "Promissory note signed by a third party and endorsed by a bank", "Orderbriefje getekend door een derde en geëndosseerd door een bank", "Billet à ordre signé par un tiers et endossé par une banque", "Eigenwechsel, von einem Dritten unterzeichnet und von einer Bank indossiert"},
    {"68", "Online payment service", "Onlinebetaaldienst", "Service de paiement en ligne", "Online-Zahlungsdienst"},
    {"69", "Transfer Advice", "Overboekingsbericht", "Avis de virement", "Überweisungsavis"},
    {"7", "ACH demand debit", "ACH-zichtdebitering", "Débit à vue ACH", "ACH-Sichtlastschrift"},
    {"70", "Bill drawn by the creditor on the debtor", "Wissel getrokken door de schuldeiser op de schuldenaar", "Traite tirée par le créancier sur le débiteur", "Vom Gläubiger auf den Schuldner gezogener Wechsel"},
    {"74", "Bill drawn by the creditor on a bank", "Wissel getrokken door de schuldeiser op een bank", "Traite tirée par le créancier sur une banque", "Vom Gläubiger auf eine Bank gezogener Wechsel"},
    {"75", "Bill drawn by the creditor, endorsed by another bank", "Wissel getrokken door de schuldeiser, geëndosseerd door een andere bank", "Traite tirée par le créancier, endossée par une autre banque", "Vom Gläubiger gezogener, von einer anderen Bank indossierter Wechsel"},
    {"76", "Bill drawn by the creditor on a bank and endorsed by a third party", "Wissel getrokken door de schuldeiser op een bank en geëndosseerd door een derde", "Traite tirée par le créancier sur une banque et endossée par un tiers", "Vom Gläubiger auf eine Bank gezogener, von einem Dritten indossierter Wechsel"},
    {"77", "Bill drawn by the creditor on a third party", "Wissel getrokken door de schuldeiser op een derde", "Traite tirée par le créancier sur un tiers", "Vom Gläubiger auf einen Dritten gezogener Wechsel"},
    {"78", "Bill drawn by creditor on third party, accepted and endorsed by bank", "Wissel getrokken door de schuldeiser op een derde, geaccepteerd en geëndosseerd door een bank", "Traite tirée par le créancier sur un tiers, acceptée et endossée par une banque", "Vom Gläubiger auf einen Dritten gezogener, von einer Bank akzeptierter und indossierter Wechsel"},
    {"8", "Hold", "In bewaring", "En attente", "Zurückbehalten"},
    {"9", "National or regional clearing", "Nationale of regionale verrekening", "Compensation nationale ou régionale", "Nationales oder regionales Clearing"},
    {"91", "Not transferable banker's draft", "Niet-overdraagbare bankwissel", "Traite bancaire non transmissible", "Nicht übertragbarer Bankwechsel"},
    {"92", "Not transferable local cheque", "Niet-overdraagbare lokale cheque", "Chèque local non transmissible", "Nicht übertragbarer Ortsscheck"},
    {"93", "Reference giro", "Giro met referentie", "Virement avec référence", "Referenzgiro"},
    {"94", "Urgent giro", "Dringende giro", "Virement urgent", "Eilgiro"},
    {"95", "Free format giro", "Giro in vrije vorm", "Virement en format libre", "Giro in freiem Format"},
    {"96", "Requested method for payment was not used", "Gevraagde betaalwijze niet gebruikt", "Mode de paiement demandé non utilisé", "Gewünschte Zahlungsart nicht verwendet"},
    {"97", "Clearing between partners", "Verrekening tussen partners", "Compensation entre partenaires", "Verrechnung zwischen Partnern"},
    {"98", "JP, Electronically Recorded Monetary Claims", "JP, elektronisch geregistreerde geldvorderingen", "JP, créances monétaires enregistrées électroniquement", "JP, elektronisch erfasste Geldforderungen"},
    {"ZZZ", "Mutually defined", "Onderling overeengekomen", "Défini d'un commun accord", "Gegenseitig vereinbart"},
}};

// UNTDID 5305 VAT categories as EN 16931 uses them.
// UNTDID 5305 VAT categories as EN 16931 uses them.
constexpr std::array<CodeName, 10> kVatCategories{{
    {"AE", "VAT reverse charge", "Btw verlegd", "Autoliquidation", "Umkehrung der Steuerschuldnerschaft"},
    {"B", "Transferred (VAT), in Italy", "Btw overgedragen (Italië)", "TVA transférée (Italie)", "Übertragene Mehrwertsteuer (Italien)"},
    {"E", "Exempt from VAT", "Vrijgesteld van btw", "Exonéré de TVA", "Steuerbefreit"},
    {"G", "Free export item, VAT not charged", "Vrijgestelde uitvoer, geen btw aangerekend", "Exportation exonérée, TVA non facturée", "Steuerfreie Ausfuhr, keine Mehrwertsteuer berechnet"},
    {"K", "VAT exempt for EEA intra-community supply of goods and services", "Vrijgestelde intracommunautaire levering van goederen en diensten (EER)", "Livraison intracommunautaire de biens et services exonérée (EEE)", "Steuerfreie innergemeinschaftliche Lieferung von Waren und Dienstleistungen (EWR)"},
    {"L", "Canary Islands general indirect tax", "Algemene indirecte belasting van de Canarische Eilanden", "Impôt général indirect des îles Canaries", "Allgemeine indirekte Steuer der Kanarischen Inseln"},
    {"M", "Tax for production, services and importation in Ceuta and Melilla", "Belasting op productie, diensten en invoer in Ceuta en Melilla", "Impôt sur la production, les services et l'importation à Ceuta et Melilla", "Steuer auf Produktion, Dienstleistungen und Einfuhr in Ceuta und Melilla"},
    {"O", "Services outside scope of tax", "Niet onderworpen aan btw", "Hors du champ d'application de la TVA", "Nicht steuerbar"},
    {"S", "Standard rate", "Normaal tarief", "Taux normal", "Normalsatz"},
    {"Z", "Zero rated goods", "Nultarief", "Taux zéro", "Nullsatz"},
}};


// The credit note types among the document types.
constexpr std::string_view kCreditNoteTypes[] = {"261", "262", "296", "308", "381", "396",
                                                 "420", "458", "502", "503", "532", "81", "83"};

// Shared path behind the six public name functions below: one search by code, then one choice of
// language. An unknown code gives an empty view, not an error and not the code itself, so a caller
// that must show something has to test for empty and pick its own fallback. In the four tables of
// this file each row has a text in all four languages, so for them an empty result means that the
// code is not listed. The list must be in byte order of its codes, because findCode halves it.
std::string_view nameIn(std::span<const CodeName> list, std::string_view code, Language language) {
    // The pointer leads into the list that was passed in, not to a copy, so nothing has to be
    // released and it holds as long as that list does. For the tables of this file that is the
    // whole run of the program.
    const CodeName* entry = findCode(list, code);
    // The null test has to come before in(), since findCode answers null for each code it can't
    // match exactly. For example "381" with Language::Nl finds its row and gives "Creditnota",
    // while "38" finds no row and gives the empty view.
    return entry ? entry->in(language) : std::string_view();
}

} // namespace

// Turns a two-letter language code into the Language the name lookups take. It can't fail:
// whatever is not Dutch, French or German, including an empty string, becomes English. Only the
// bare two-letter form is recognised, so "nl" gives Nl but "nl-BE" has five characters and gives
// En; a caller holding a longer locale name has to cut it down first.
Language codeListLanguage(std::string_view code) {
    // Both arguments must be capital ASCII letters, because the lower-case form is worked out from
    // them by addition and not the other way round.
    const auto is = [&](char a, char b) {
        // The size test stands first so that code[0] and code[1] are read only when both exist; an
        // empty or one-letter code stops there. Adding 32 to a capital ASCII letter gives its
        // small one: 'N' is 78 and 'n' is 110. Each letter is compared by itself, so "NL", "nl",
        // "Nl" and "nL" all match. No locale is involved, and a byte outside ASCII equals none of
        // the letters asked for.
        return code.size() == 2 && (code[0] == a || code[0] == a + 32) && (code[1] == b || code[1] == b + 32);
    };
    // The three pairs differ from each other, so at most one test can succeed and their order has
    // no effect on the result. A further language needs a line here as well as a case in
    // CodeName::in; with the line alone, in() would still answer with the English name.
    if (is('N', 'L')) return Language::Nl;
    if (is('F', 'R')) return Language::Fr;
    if (is('D', 'E')) return Language::De;
    // "en" has no test of its own and arrives here together with the unknown codes, so the result
    // does not tell a caller whether English was asked for or merely fell out as the default.
    return Language::En;
}

// Picks one of the names stored in the row. It returns the stored text as it is: a name left empty
// in a row comes back empty and is not replaced by the English one, so a new row needs all four
// texts. The order of the texts in a row is English, Dutch, French, German, as the tables above
// show, which is not the order of the cases below.
std::string_view CodeName::in(Language language) const {
    // There is no default case, which lets a compiler that checks switches over enumerations point
    // at this place when Language gains a value that is not handled here.
    switch (language) {
    case Language::Nl: return nl;
    case Language::Fr: return fr;
    case Language::De: return de;
    // English leaves the switch instead of returning, so that it shares the final return with a
    // value that matches no case. The function thus has a result on every path.
    case Language::En: break;
    }
    // Reached for Language::En and for a value without a case of its own, which makes English the
    // fallback here just as it is in codeListLanguage.
    return en;
}

// The span is a pointer and a length over the constant table, so handing it out copies no rows,
// and it can be kept for as long as the program runs. Rows come in byte order of the code, not in
// numeric order: "71" stands between "633" and "751", and "80" follows "780". A list shown to a
// user in numeric or alphabetical order has to be sorted by the caller in a copy.
std::span<const CodeName> documentTypeCodes() { return kDocumentTypes; }
// A new row has to go to its place in byte order, where digits come before capital letters: "H87"
// stands before "HAR", and "E49" before "EA". The element count in the array's type must grow with
// it. A count larger than the number of rows would still compile, but would leave blank rows at
// the end, out of order for the search and visible to whoever walks through this span.
std::span<const CodeName> unitCodes() { return kUnits; }
// Codes here run from one to three characters, and a shorter code stands directly before the
// longer ones that begin with it: "1", "10" to "19", then "2", "20" and so on, with "ZZZ" last
// because letters follow digits. Numbering has gaps, for instance from "70" to "74", so a position
// in the span can't be computed from a code; findCode is the way to get from one to the other.
std::span<const CodeName> paymentMeansCodes() { return kPaymentMeans; }
// The shortest of the four tables, with ten rows. "AE" is its only two-letter code and stands
// first, since its first byte already puts it ahead of "B".
std::span<const CodeName> vatCategoryCodes() { return kVatCategories; }

// Finds the row of a code by binary search, or gives null when there is none. The list must be
// sorted by code in byte order; in an unsorted list the search can walk past a row that is there
// and report it as missing, without any other sign. The match is exact: no blanks are removed,
// case counts and leading zeros count. So "KGM" is found among the units but "kgm" is not, and
// "01" does not find the payment means "1". An empty list gives null.
const CodeName* findCode(std::span<const CodeName> list, std::string_view code) {
    // lower_bound gives the first row whose code is not less than the one sought, halving the
    // range each time, so the 84 units take about seven comparisons. The comparison takes the row
    // first and the sought code second, the order in which lower_bound calls it. It has to rank
    // codes just as the tables are laid out, as text and not as numbers; a numeric comparison
    // would put "80" before "102" and break the search. Should a code stand in a list twice, the
    // first of the two rows is the one found.
    const auto it = std::lower_bound(list.begin(), list.end(), code,
                                     [](const CodeName& entry, std::string_view c) { return entry.code < c; });
    // The position found is only where the code would stand, so it still has to be checked. Sought
    // among the document types, "999" lies behind the last row "935" and gives end(), which must
    // not be dereferenced; hence that test comes first. "38" lands on "380" and "380 " with a
    // trailing blank lands on "381"; both differ from what was sought and give null. &*it turns
    // the iterator into a plain pointer to the row inside the list.
    return it != list.end() && it->code == code ? &*it : nullptr;
}

// The name of an invoice or credit note type, such as "Rechnung" for "380" in German. It names
// debit notes, payment requests and other types of the table just the same, so a name that is not
// empty does not tell which kind of document it is; isCreditNoteTypeCode answers that for credit
// notes.
std::string_view documentTypeName(std::string_view code, Language language) {
    // Passing the array where nameIn expects a span makes the view on the spot, with the length
    // taken from the array's type, so the search limits follow the table when its count changes.
    return nameIn(kDocumentTypes, code, language);
}
// Different codes can share a name: "C62" and "H87" are both "stuk" in Dutch, and "XBG" and "XSA"
// are both "sac" in French. A name therefore can't be turned back into a code, and whoever lets a
// user choose a unit has to keep the code beside the text.
std::string_view unitName(std::string_view code, Language language) { return nameIn(kUnits, code, language); }
// The code is taken as text, exactly as the table writes it. A value that has been through a
// number type and back still fits the numeric codes, "58" giving "Virement SEPA" in French, but
// "ZZZ" would be lost that way.
std::string_view paymentMeansName(std::string_view code, Language language) {
    // The view returned refers to the table's text and not to the code argument, so the string
    // that held the code may be gone by the time the name is used.
    return nameIn(kPaymentMeans, code, language);
}
// Gives the name of the category only, for example "Taux normal" for "S" in French; the table
// holds no percentage. Lower-case letters are not accepted: "s" sorts behind the last row "Z" and
// gives the empty view.
std::string_view vatCategoryName(std::string_view code, Language language) {
    return nameIn(kVatCategories, code, language);
}
// Differs from the functions above in its source: the table lies in another source file and is
// reached through countryCodes(), but it goes through the same search, so it has to keep the same
// byte order. Language selects the wording of the name and has nothing to do with the country:
// codeListLanguage would read "DE" as German, while here it is looked up as a country code.
std::string_view countryName(std::string_view code, Language language) {
    // The list is asked for anew at each call, which leaves this file without a copy of its own
    // that would have to be kept in step with it.
    return nameIn(countryCodes(), code, language);
}
// Looks up the currency's name by its code, under the same rules as the country names: exact
// spelling, a table sorted by code, and an empty view when nothing matches. It does not format
// amounts or give a symbol.
std::string_view currencyName(std::string_view code, Language language) {
    return nameIn(currencyCodes(), code, language);
}

// Tells credit note types from all others by a separate list, not by the names in the table. The
// names would not do as a test: "458" counts as a credit note here though it is called "Reversal
// of credit", while "457", "Reversal of debit", does not. A credit note type added to
// kDocumentTypes must also be added to kCreditNoteTypes, or it will be named correctly and still
// be answered with false.
bool isCreditNoteTypeCode(std::string_view code) {
    // A plain walk through the thirteen codes, which unlike findCode does not depend on their
    // order. Whole codes are compared, so "81" and "381" each match their own entry and "8"
    // matches none. An empty or unknown code runs to the end and gives false, the same answer as
    // for "380"; a caller that must tell an unknown code from an invoice has to ask findCode on
    // documentTypeCodes() as well.
    return std::find(std::begin(kCreditNoteTypes), std::end(kCreditNoteTypes), code) != std::end(kCreditNoteTypes);
}

} // namespace kivora
