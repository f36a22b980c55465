#pragma once

#include <QWidget>

// The entry of one service line of the invoice.
class Tf_facture_ajout : public QWidget {
    Q_OBJECT

public:
    explicit Tf_facture_ajout(QWidget* parent = nullptr);
};

extern Tf_facture_ajout* f_facture_ajout;
