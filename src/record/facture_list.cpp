#include "facture_list.h"

Tf_facture_list* f_facture_list = nullptr;

Tf_facture_list::Tf_facture_list(QWidget* parent) : Tf_liste("f_facture_list", parent) {}
