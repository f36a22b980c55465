#include "facture_ajout.h"

Tf_facture_ajout* f_facture_ajout = nullptr;

Tf_facture_ajout::Tf_facture_ajout(QWidget* parent) : QWidget(parent) { setObjectName("f_facture_ajout"); }
