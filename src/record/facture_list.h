#pragma once

#include "liste.h"

// The invoice lines of the intervention open in the detail form, with the invoice total.
class Tf_facture_list : public Tf_liste {
    Q_OBJECT

public:
    explicit Tf_facture_list(QWidget* parent = nullptr);
};

extern Tf_facture_list* f_facture_list;
