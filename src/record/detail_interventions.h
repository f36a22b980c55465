#pragma once

#include "list_interventions.h"

#include <QWidget>

// The screen of one intervention: read-only display, modification, creation, and deletion.
class Tf_detail_interventions : public QWidget, public TInterventionForm {
    Q_OBJECT

public:
    explicit Tf_detail_interventions(QWidget* parent = nullptr);

    void detail(const std::string& num_interv) override;
    void edit(const std::string& num_interv) override;
    void add() override;
    void Delete(const std::string& num_interv) override;
    void show_client_labels() override;
};

extern Tf_detail_interventions* f_detail_interventions;
