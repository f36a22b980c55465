#pragma once

#include <QWidget>

// The search panel: an accordion of criteria sections and a "Rechercher" button.
class Tf_select_contrat : public QWidget {
    Q_OBJECT

public:
    explicit Tf_select_contrat(QWidget* parent = nullptr);

    void Init();
};

extern Tf_select_contrat* f_select_contrat;
